import { describe, expect, it } from 'vitest';
import { capCombiningMarks, MARK_RUN_LIMIT } from './combining-marks';

const ACUTE = '\u0301';

describe('capCombiningMarks', () => {
	it.each([
		['Devanagari', 'नमस्ते दुनिया'],
		['Thai', 'ภาษาไทยที่น่าสนใจ'],
		['Vietnamese, decomposed', 'Tiếng Việt có dấu'.normalize('NFD')],
		['emoji with skin tones, joiners and a keycap', '👩🏽‍👩🏽‍👧🏽 👍🏿 1️⃣ 🏴󠁧󠁢󠁳󠁣󠁴󠁿'],
		['Hebrew with points', 'בְּרֵאשִׁית'],
		['a letter with as many marks as are kept', `a${ACUTE.repeat(MARK_RUN_LIMIT)}b`]
	])('keeps %s exactly', (_name, text) => {
		expect(capCombiningMarks(text)).toBe(text);
	});

	it.each([
		['one mark too many', `a${ACUTE.repeat(MARK_RUN_LIMIT + 1)}b`, `a${ACUTE.repeat(MARK_RUN_LIMIT)}b`],
		['70,000 marks on one letter', `a${ACUTE.repeat(70_000)}`, `a${ACUTE.repeat(MARK_RUN_LIMIT)}`],
		[
			'each run on its own',
			`x${ACUTE.repeat(40)}y${ACUTE.repeat(3)}z${ACUTE.repeat(50)}`,
			`x${ACUTE.repeat(MARK_RUN_LIMIT)}y${ACUTE.repeat(3)}z${ACUTE.repeat(MARK_RUN_LIMIT)}`
		],
		[
			'spacing and enclosing marks mixed in',
			`क${'\u093e\u20dd\u0301'.repeat(20)}`,
			`क${'\u093e\u20dd\u0301'.repeat(20).slice(0, MARK_RUN_LIMIT)}`
		],
		// Variation selectors beyond the first plane: cut between characters, never inside one.
		['marks of two code units each', `a${'\u{E0100}'.repeat(40)}`, `a${'\u{E0100}'.repeat(MARK_RUN_LIMIT)}`],
		['marks with no letter before them', ACUTE.repeat(100), ACUTE.repeat(MARK_RUN_LIMIT)]
	])('cuts %s down to the first marks', (_name, text, expected) => {
		expect(capCombiningMarks(text)).toBe(expected);
	});
});
