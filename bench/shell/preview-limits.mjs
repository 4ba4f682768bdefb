// What previews of files built to hurt cost the window, through the real previews: for each
// file, what the preview shows, how long it takes to settle (a picture or player shown, or the
// reason it is refused), the page's web content process's resident memory growth at its peak
// from the opening until two seconds after, the peak of the preview's own web process (which
// starts with the preview: its whole size, an ordinary preview's included), and how long the
// page then takes to answer after the Escape that closes it. A video whose container understates its frames (VP8, 9000 x 9000, declared
// 320 x 240) is made with gst-launch-1.0, which takes half a minute. Figures only; nothing is
// asserted.
// Usage: KELVO_E2E_PROGRAM=<test executable> tests/e2e/on-display.sh node ../../bench/shell/preview-limits.mjs
import { spawnSync } from 'node:child_process';
import { readFileSync, realpathSync, writeFileSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { closeProgram, startDriver } from '../../tests/e2e/lib/driver.mjs';
import { blackPng, entityBomb, runLengthAvi, runLengthBmp, svgMap, useBomb } from '../../tests/e2e/lib/hostile-files.mjs';
import { inPreview } from '../../tests/e2e/lib/preview-view.mjs';
import { memoryOf, previewProcessPid, webProcessPid } from '../../tests/e2e/lib/processes.mjs';
import * as results from '../../tests/e2e/lib/results-page.mjs';
import * as page from '../../tests/e2e/lib/search-page.mjs';
import { makeTree, removeTree } from '../../tests/e2e/lib/tree.mjs';

const SETTLE_LIMIT_MS = 120_000;
const AFTER_MS = 2000;

const files = {
	'pl-pipe.mp4': null,
	'pl-entities.svg': entityBomb(),
	'pl-uses.svg': useBomb(),
	'pl-map.svg': svgMap(),
	'pl-run-length.bmp': runLengthBmp(23000, 23000),
	'pl-deflated.png': blackPng(23000, 23000),
	'pl-photo.png': blackPng(8688, 5792),
	'pl-frames.mp4': runLengthAvi(16000, 16000),
	'pl-frames.mp3': runLengthAvi(16000, 16000),
	'pl-understated.webm': null
};

/** A VP8 WebM of one 9000 x 9000 frame whose container says 320 x 240. */
function understatedWebm(path) {
	const made = spawnSync('gst-launch-1.0', [
		'-q', 'videotestsrc', 'num-buffers=1', 'pattern=black', '!', 'video/x-raw,width=9000,height=9000,framerate=1/1',
		'!', 'vp8enc', 'deadline=1', 'cpu-used=16', '!', 'webmmux', '!', 'filesink', `location=${path}`
	]);
	if (made.status !== 0) throw new Error(`gst-launch-1.0 failed: ${made.stderr}`);
	const bytes = readFileSync(path);
	// PixelWidth (0xB0) and PixelHeight (0xBA), two bytes each: 9000 becomes 320 and 240.
	for (const [id, value] of [[0xb0, 320], [0xba, 240]]) {
		const at = bytes.indexOf(Buffer.from([id, 0x82, 0x23, 0x28]));
		bytes.writeUInt16BE(value, at + 2);
	}
	writeFileSync(path, bytes);
}

/**
 * What the open preview shows, once it has settled: its text, or the picture or player it holds,
 * in the preview's own page; or what the page's dialog says in its place (the shell stopped it).
 */
async function settled(browser) {
	const dialog = await browser.execute(() => {
		const body = document.querySelector('[role="dialog"] header')?.nextElementSibling;
		if (!body) return null;
		return { text: body.textContent.replace(/\s+/g, ' ').trim(), view: body.querySelector('[data-preview-view]') !== null };
	});
	if (!dialog) return null;
	if (!dialog.view) return dialog.text || null;
	return inPreview(browser, () => browser.execute(() => {
		if (document.readyState !== 'complete') return null;
		const body = document.body;
		const image = body.querySelector('img');
		if (image) return image.naturalWidth > 0 ? `picture ${image.naturalWidth} x ${image.naturalHeight}` : null;
		const media = body.querySelector('audio, video');
		if (media) {
			if (media.error) return `player failed (${media.error.code})`;
			return media.readyState >= HTMLMediaElement.HAVE_CURRENT_DATA ? `player ready${media.videoWidth ? `, ${media.videoWidth} x ${media.videoHeight}` : ''}` : null;
		}
		// A line of its own: why the file is refused, or that it is still loading.
		const line = body.querySelector('p')?.textContent.replace(/\s+/g, ' ').trim() ?? null;
		return line === 'Loading preview...' ? null : line;
	}));
}

const root = makeTree(Object.fromEntries(Object.entries(files).filter(([, content]) => content !== null)));
const driver = await startDriver();
let browser;
try {
	spawnSync('mkfifo', [join(root, 'pl-pipe.mp4')]);
	understatedWebm(join(root, 'pl-understated.webm'));
	browser = await driver.open();
	const folder = realpathSync(root);
	await results.searchFolderByName(browser, 'pl-', folder);
	await page.openFolderRowsDownTo(browser, folder);
	await sleep(5000);
	console.log(`load average ${loadavg().map((n) => n.toFixed(2)).join(' ')}`);
	console.log(
		`${'file'.padEnd(20)} ${'settles'.padStart(8)}   ${'shows'.padEnd(60)} ${'page process peak growth'.padStart(25)} ${'preview process peak'.padStart(21)} ${'answers after Escape'.padStart(22)}`
	);
	for (const name of Object.keys(files).filter((name) => !process.env.ONLY || name === process.env.ONLY)) {
		const web = webProcessPid();
		const before = memoryOf(web).rssMiB;
		let peak = before;
		// The preview's process is gone with the preview: its peak is taken while it runs.
		let previewPeak = 0;
		const sampler = setInterval(() => {
			peak = Math.max(peak, memoryOf(web)?.rssMiB ?? peak);
			const preview = previewProcessPid();
			if (preview !== null) previewPeak = Math.max(previewPeak, memoryOf(preview)?.peakMiB ?? 0);
		}, 50);
		const opened = performance.now();
		await results.clickRow(browser, join(folder, name), 'right');
		await results.chooseMenuItem(browser, 'Preview');
		let shows = null;
		while (shows === null && performance.now() - opened < SETTLE_LIMIT_MS) shows = await settled(browser);
		const settles = performance.now() - opened;
		await sleep(AFTER_MS);
		const then = await settled(browser);
		clearInterval(sampler);
		if (then !== shows) shows = `${shows}, then ${then}`;
		const closing = performance.now();
		await browser.keys('Escape');
		await browser.execute(() => document.querySelector('[role="dialog"]') === null);
		const answers = performance.now() - closing;
		console.log(
			`${name.padEnd(20)} ${`${(settles / 1000).toFixed(2)} s`.padStart(8)}   ${String(shows ?? 'not settled').padEnd(60)} ${`${(peak - before).toFixed(0)} MiB`.padStart(25)} ${(previewPeak ? `${previewPeak.toFixed(0)} MiB` : 'none').padStart(21)} ${`${answers.toFixed(0)} ms`.padStart(22)}`
		);
		await sleep(2000);
	}
} finally {
	if (browser) await closeProgram(browser);
	await driver.stop();
	removeTree(root);
}
