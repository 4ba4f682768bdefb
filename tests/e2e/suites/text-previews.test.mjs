// Text previews of files made to hold up or crash the page, in the real window: one long line of
// letters of both directions in turn, the same inside embeddings and past the head a preview
// reads, and a letter with 70,000 combining marks; beside them, ordinary scripts whose marks stay.
// The text is shown by the preview's own page, in a view and process of its own.
import assert from 'node:assert/strict';
import { realpathSync } from 'node:fs';
import { describe, test } from 'node:test';
import '../lib/dialog-answers.mjs';
import { inPreview } from '../lib/preview-view.mjs';
import { previewProcessPid, webProcessPid } from '../lib/processes.mjs';
import { useProgramWithTree } from '../lib/program.mjs';
import * as results from '../lib/results-page.mjs';
import * as page from '../lib/search-page.mjs';

const HEAD_BYTES = 256 * 1024;

/** `unit` repeated to at most `bytes` bytes of UTF-8. */
const repeatTo = (unit, bytes) => unit.repeat(Math.floor(bytes / Buffer.byteLength(unit)));

// Without a space, so the line breaker finds no place to break it.
const BIDI_LINE = repeatTo('\u05d0a', 48 * 1024);
const EMBEDDED_LINE = repeatTo('\u202b\u05d0\u202aa\u202c\u202c', 264 * 1000);
const MARKS = 70_000;
const SCRIPTS = [
	'नमस्ते दुनिया',
	'ภาษาไทยที่น่าสนใจ',
	'Tiếng Việt có dấu'.normalize('NFD'),
	'בְּרֵאשִׁית',
	'👩🏽‍👩🏽‍👧🏽 👍🏿 1️⃣ 🇩🇪',
	''
].join('\n');

/** What a preview reads of `text`: its first 256 KiB, less a character cut in two at the end. */
function head(text) {
	return new TextDecoder().decode(Buffer.from(text).subarray(0, HEAD_BYTES), { stream: true });
}

/**
 * Runs in the preview's page: scrolls the text to its end, frame after frame until its height
 * holds (a box laid out on the way changes it), and answers whether its last box is then in view.
 */
function scrollPreviewToEnd(done) {
	const pre = document.querySelector('pre');
	const settle = () => {
		const height = pre.scrollHeight;
		pre.scrollTop = height;
		requestAnimationFrame(() =>
			requestAnimationFrame(() => {
				if (pre.scrollHeight !== height) return settle();
				const last = pre.lastElementChild;
				const view = pre.getBoundingClientRect();
				const box = last.getBoundingClientRect();
				done(box.bottom > view.top && box.top < view.bottom);
			})
		);
	};
	settle();
}

/** Checks the preview shows `expected` exactly; a failure names where they part, not all of both. */
function assertShowsExactly(shown, expected) {
	if (shown === expected) return;
	let at = 0;
	while (at < Math.min(shown.length, expected.length) && shown[at] === expected[at]) at += 1;
	assert.fail(
		`${shown.length} characters shown, not ${expected.length}; they part at ${at}: ` +
			`${JSON.stringify(shown.slice(at, at + 12))} instead of ${JSON.stringify(expected.slice(at, at + 12))}`
	);
}

describe('text previews of hostile files', () => {
	const program = useProgramWithTree({
		'tp-bidi.txt': BIDI_LINE,
		'tp-embedded.txt': EMBEDDED_LINE,
		'tp-marks.txt': `a${'\u0301'.repeat(MARKS)}b\n`,
		'tp-scripts.txt': SCRIPTS
	});
	let root;

	const openPreviewOf = (name) => results.previewFile(program.browser, `${root}/${name}`);

	async function closeWithEscape() {
		await program.browser.keys('Escape');
		assert.deepEqual(await results.overlaysOpen(program.browser), { menu: false, dialog: false });
	}

	/** Scrolls the open preview's text to its end; whether its end is then drawn in view. */
	const endInView = () => inPreview(program.browser, () => program.browser.executeAsync(scrollPreviewToEnd));

	test('a search for the files, shown in the tree down to the searched folder', async () => {
		const { browser, tree } = program;
		root = realpathSync(tree);
		await results.searchFolderByName(browser, 'tp-', root);
		assert.equal(await page.statusHeadline(browser), '4 results');
		await page.openFolderRowsDownTo(browser, root);
	});

	test('one long line of letters of both directions in turn shows whole and scrolls to its end', async () => {
		const { browser } = program;
		const shown = await openPreviewOf('tp-bidi.txt');
		assertShowsExactly(shown.pre, BIDI_LINE);
		assert.doesNotMatch(shown.body, /Only the beginning|combining marks/);
		assert.equal(await endInView(), true, 'the end of the text is not drawn');
		await closeWithEscape();
	});

	test('the same inside embeddings, past the head a preview reads, shows the whole head', async () => {
		const { browser } = program;
		const shown = await openPreviewOf('tp-embedded.txt');
		assertShowsExactly(shown.pre, head(EMBEDDED_LINE));
		assert.match(shown.body, /Only the beginning of this file is shown\./);
		assert.equal(await endInView(), true, 'the end of the text is not drawn');
		await closeWithEscape();
	});

	test('a letter with 70,000 combining marks shows with 32 of them, says so, and the page and the preview live on', async () => {
		const { browser } = program;
		const pagePid = webProcessPid();
		const shown = await openPreviewOf('tp-marks.txt');
		const previewPid = previewProcessPid();
		assertShowsExactly(shown.pre, `a${'\u0301'.repeat(32)}b\n`);
		assert.match(shown.body, /Runs of more than 32 combining marks are shortened\./);
		// Drawn, not only put in the document.
		await inPreview(browser, () => browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));
		assert.deepEqual([webProcessPid(), previewProcessPid()], [pagePid, previewPid]);
		await closeWithEscape();

		const scripts = await openPreviewOf('tp-scripts.txt');
		assert.equal(scripts.pre, SCRIPTS);
		assert.doesNotMatch(scripts.body, /combining marks/);
		await closeWithEscape();
	});
});
