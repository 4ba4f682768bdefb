// A file's text may hang tens of thousands of combining marks on one letter. The web view's text
// shaper spends half a minute on 70,000 of them, holding up the window, and can then fail an
// assertion that ends the page's process (three such ends in a minute close the program). No
// writing needs that many: Unicode's stream-safe text format allows 30 marks in a row. So text
// from a file keeps no more than MARK_RUN_LIMIT of them in a row before it is shown. Joiners,
// emoji modifiers and tags are not marks and stay: long runs of them cost the shaper no more than
// as much ordinary text.

/** The most combining marks in a row that text from a file keeps. */
export const MARK_RUN_LIMIT = 32;

const LONG_MARK_RUN = new RegExp(`(\\p{M}{${MARK_RUN_LIMIT}})\\p{M}+`, 'gu');

/**
 * The text with every run of combining marks (Mn, Mc, Me) cut to its first `MARK_RUN_LIMIT`
 * marks. Text with no longer run comes back unchanged, so a caller can tell whether anything was
 * left out by comparing lengths.
 */
export function capCombiningMarks(text: string): string {
	return text.replace(LONG_MARK_RUN, '$1');
}
