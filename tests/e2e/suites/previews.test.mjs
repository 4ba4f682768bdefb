// Context menus and previews in the real window: text heads of small, huge, empty and missing
// files, PDFs drawn by the page itself (a plain one, one with a script, a huge one, a broken
// one), images small and too large, audio and video that play, seek and let their files go, a
// huge media file, a folder of 800 entries, one Escape for everything, and revealing in the file
// manager.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { realpathSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import '../lib/dialog-answers.mjs';
import { makePdf, writeHugePdf } from '../lib/pdf-files.mjs';
import { cpuSecondsOf, descriptorsOf, memoryOf, ownProcesses, previewProcessPid, programPid, waitUntilEnded, webProcessPid } from '../lib/processes.mjs';
import { inPreview, keyFromDisplay, previewWindow } from '../lib/preview-view.mjs';
import {
	closeWithEscape as closePreviewWithEscape,
	connectionCounter,
	openPreviewOf as openPreviewAt,
	refusedAsTooLarge as refusedAt
} from '../lib/previews.mjs';
import { recordedCalls, recordPrograms } from '../lib/recording-programs.mjs';
import { useProgramWithTree } from '../lib/program.mjs';
import { makeSparseFile } from '../lib/tree.mjs';
import * as results from '../lib/results-page.mjs';
import * as page from '../lib/search-page.mjs';

recordPrograms(['gdbus', 'xdg-open']);

const WAIT = { timeout: 20_000, interval: 50 };
const HEAD_BYTES = 256 * 1024;

const UTF8_TEXT = 'Grüße aus Köln — 日本語のテキスト — 🎉 emoji\nzweite Zeile ✓\n';
const HTML_SOURCE = '<h1 id="injected-heading">Title</h1><img src="x" onerror="window.__injected = 1">\n';
// 50 MB of numbered lines: the preview must show the first ones, and only a head of them.
const LOG_LINE = (n) => `${String(n).padStart(8, '0')} INFO request handled in 12 ms\n`;
function bigLog() {
	const lines = [];
	for (let n = 0, size = 0; size < 50 * 1024 * 1024; n++) {
		lines.push(LOG_LINE(n));
		size += LOG_LINE(n).length;
	}
	return lines.join('');
}

// Two seconds of a 440 Hz tone: 8 kHz, 16-bit mono PCM.
const WAV_SECONDS = 2;
function toneWav() {
	const rate = 8000;
	const samples = rate * WAV_SECONDS;
	const wav = Buffer.alloc(44 + samples * 2);
	wav.write('RIFF', 0);
	wav.writeUInt32LE(36 + samples * 2, 4);
	wav.write('WAVEfmt ', 8);
	wav.writeUInt32LE(16, 16);
	wav.writeUInt16LE(1, 20); // PCM
	wav.writeUInt16LE(1, 22); // one channel
	wav.writeUInt32LE(rate, 24);
	wav.writeUInt32LE(rate * 2, 28);
	wav.writeUInt16LE(2, 32);
	wav.writeUInt16LE(16, 34);
	wav.write('data', 36);
	wav.writeUInt32LE(samples * 2, 40);
	for (let i = 0; i < samples; i++) wav.writeInt16LE(Math.round(8000 * Math.sin((2 * Math.PI * 440 * i) / rate)), 44 + i * 2);
	return wav;
}

// Three seconds of test picture: 90 frames at 30 per second, VP8 in WebM.
const WEBM_SECONDS = 3;
function makeWebm(path) {
	const made = spawnSync('gst-launch-1.0', [
		'-q', 'videotestsrc', 'num-buffers=90', '!', 'video/x-raw,width=160,height=120,framerate=30/1',
		'!', 'vp8enc', '!', 'webmmux', '!', 'filesink', `location=${path}`
	]);
	assert.equal(made.status, 0, `gst-launch-1.0 (scripts/setup.sh installs it) failed: ${made.error ?? made.stderr}`);
}

// A 1 x 1 PNG, and the start of one that announces far more data than any preview may read.
const DOT_PNG = Buffer.from(
	'89504e470d0a1a0a0000000d4948445200000001000000010806000000' +
		'1f15c4890000000d4944415478da63f8cfc0f01f0005000201a5ee5d7b0000000049454e44ae426082',
	'hex'
);
const HUGE_PNG_HEAD = Buffer.concat([
	DOT_PNG.subarray(0, 33),
	Buffer.from([0x80, 0, 0, 0]), // a data chunk of 2 GiB follows
	Buffer.from('IDAT')
]);

/** Waits until none of the program's web processes holds a descriptor of the file. */
async function waitUntilReleased(browser, path) {
	await browser.waitUntil(async () => ownProcesses('WebKitWebProces').every((pid) => descriptorsOf(pid, path) === 0), {
		...WAIT,
		timeoutMsg: `a web process still holds ${path} open`
	});
}

function previewTree() {
	const files = {
		'pv-utf8.txt': UTF8_TEXT,
		'pv-big.log': bigLog(),
		'pv-page.html': HTML_SOURCE,
		'pv-empty.txt': '',
		'pv-gone.txt': 'removed before it is previewed',
		'pv-data.bin': 'x',
		'pv-tone.wav': toneWav(),
		'pv-two.pdf': makePdf(['First page of two', 'Second page of two']),
		'pv-japanese.pdf': makePdf(['日本語の頁'], { japanese: true }),
		'pv-broken.pdf': 'this is no PDF',
		'pv-dot.png': DOT_PNG,
		'pv-many/pv-inside.txt': 'x'
	};
	// 800 entries in all: 300 folders and 500 files, whose names do not match the search.
	for (let i = 0; i < 300; i++) files[`pv-many/dir-${String(i).padStart(3, '0')}/.keep`] = '';
	for (let i = 0; i < 499; i++) files[`pv-many/file-${String(i).padStart(3, '0')}.dat`] = '';
	return files;
}

/** Waits in the preview until its media element has its metadata or has failed. */
function mediaMetadata(browser, tag) {
	return inPreview(browser, () => browser.executeAsync((tag, done) => {
		const media = document.querySelector(tag);
		if (!media) return done(null);
		const report = () =>
			done({
				src: media.currentSrc,
				duration: media.duration,
				width: media.videoWidth ?? null,
				// Not `error`: a result with that key is taken for a WebDriver error.
				failure: media.error ? `${media.error.code} ${media.error.message}` : null
			});
		if (media.readyState >= HTMLMediaElement.HAVE_METADATA || media.error) return report();
		media.addEventListener('loadedmetadata', report, { once: true });
		media.addEventListener('error', report, { once: true });
	}, tag));
}

/** Plays the previewed media (muted, as no user pressed play) until `seconds` have passed. */
function playUntil(browser, tag, seconds) {
	return inPreview(browser, () => browser.executeAsync(
		(tag, seconds, done) => {
			const media = document.querySelector(tag);
			media.muted = true;
			media.addEventListener('timeupdate', function passed() {
				if (media.currentTime < seconds) return;
				media.removeEventListener('timeupdate', passed);
				media.pause();
				done({ currentTime: media.currentTime });
			});
			media.play().catch((error) => done({ failure: String(error) }));
		},
		tag,
		seconds
	));
}

/** Seeks the previewed media and waits until it has got there. */
function seekTo(browser, tag, seconds) {
	return inPreview(browser, () => browser.executeAsync(
		(tag, seconds, done) => {
			const media = document.querySelector(tag);
			media.addEventListener('seeked', () => done(media.currentTime), { once: true });
			media.currentTime = seconds;
		},
		tag,
		seconds
	));
}

describe('context menus and previews', () => {
	const program = useProgramWithTree(previewTree());
	let root;

	let listener;

	before(async () => {
		makeWebm(join(program.tree, 'pv-clip.webm'));
		// A video of nothing but holes: the preview may not read it whole, anywhere.
		makeSparseFile(program.tree, 'pv-huge.mp4', 4 * 1024 ** 3);
		makeSparseFile(program.tree, 'pv-huge.png', 20 * 1024 ** 3, HUGE_PNG_HEAD);
		writeHugePdf(join(program.tree, 'pv-large.pdf'), ['First page of 200 MiB'], 200 * 1024 ** 2);
		writeHugePdf(join(program.tree, 'pv-huge.pdf'), ['Never shown'], 2 * 1024 ** 3);
		listener = await connectionCounter();
		// Posts to the listener, then never ends: run anywhere, it would freeze the window.
		const script = `fetch("http://127.0.0.1:${listener.address().port}/leak", { method: "POST", body: "x" }); for (;;) {}`;
		writeFileSync(join(program.tree, 'pv-script.pdf'), makePdf(['Scripted page'], { openActionScript: script }));
	});

	after(() => listener?.close());

	const openPreviewOf = (name) => openPreviewAt(program.browser, `${root}/${name}`);
	const closeWithEscape = () => closePreviewWithEscape(program.browser);

	const refusedAsTooLarge = (name, mib) => refusedAt(program.browser, `${root}/${name}`, mib);

	test('a search for the files, shown in the tree down to the searched folder', async () => {
		const { browser, tree } = program;
		root = realpathSync(tree);
		await results.searchFolderByName(browser, 'pv-', root);
		assert.equal(await page.statusHeadline(browser), '18 results');
		rmSync(`${root}/pv-gone.txt`);

		await page.openFolderRowsDownTo(browser, root);
		await results.resultRow(browser, `${root}/pv-utf8.txt`).waitForDisplayed(WAIT);
	});

	test('a left click on a file row opens the file menu like a right click; Escape closes it', async () => {
		const { browser } = program;
		await results.clickRow(browser, `${root}/pv-utf8.txt`, 'left');
		assert.deepEqual((await results.openMenu(browser)).items, ['Preview', 'Open in File Manager']);
		await closeWithEscape();
	});

	test('a multi-byte UTF-8 text shows whole and exact', async () => {
		const shown = await openPreviewOf('pv-utf8.txt');
		assert.equal(shown.title, 'pv-utf8.txt');
		assert.equal(shown.path, `${root}/pv-utf8.txt`);
		assert.equal(shown.pre, UTF8_TEXT);
		assert.doesNotMatch(shown.body, /Only the beginning/);
		await closeWithEscape();
	});

	test('a 50 MB log shows only its head, and says so', async () => {
		const shown = await openPreviewOf('pv-big.log');
		assert.ok(shown.pre.startsWith(LOG_LINE(0) + LOG_LINE(1)), shown.pre.slice(0, 120));
		assert.ok(shown.pre.length <= HEAD_BYTES, `${shown.pre.length} characters shown`);
		assert.ok(shown.pre.length > HEAD_BYTES - LOG_LINE(0).length);
		assert.match(shown.body, /Only the beginning of this file is shown\./);
		await closeWithEscape();
	});

	test('an HTML file shows as its source, never as markup', async () => {
		const { browser } = program;
		const shown = await openPreviewOf('pv-page.html');
		assert.equal(shown.pre, HTML_SOURCE);
		const injected = await inPreview(browser, () =>
			browser.execute(() => [document.getElementById('injected-heading'), window.__injected ?? null])
		);
		assert.deepEqual(injected, [null, null]);
		await closeWithEscape();
	});

	test('an empty file shows an empty block; a file removed since the search shows why it cannot', async () => {
		const empty = await openPreviewOf('pv-empty.txt');
		assert.equal(empty.pre, '');
		assert.equal(empty.body, '');
		await closeWithEscape();

		const gone = await openPreviewOf('pv-gone.txt');
		assert.equal(gone.pre, null);
		assert.equal(gone.body, 'Failed to read file (404)');
		await closeWithEscape();

		const unsupported = await openPreviewOf('pv-data.bin');
		assert.equal(unsupported.body, 'This file type is not supported for preview yet.');
		await closeWithEscape();
	});

	test('a WAV file plays in the audio player and seeks', async () => {
		const shown = await openPreviewOf('pv-tone.wav');
		assert.equal(shown.title, 'pv-tone.wav');
		const metadata = await mediaMetadata(program.browser, 'audio');
		assert.equal(metadata.failure, null);
		assert.equal(metadata.src, `file://${root.split('/').map(encodeURIComponent).join('/')}/pv-tone.wav`);
		assert.ok(Math.abs(metadata.duration - WAV_SECONDS) < 0.1, `duration ${metadata.duration}`);
		const played = await playUntil(program.browser, 'audio', 0.5);
		assert.ok(played.currentTime >= 0.5, JSON.stringify(played));
		const at = await seekTo(program.browser, 'audio', 1.5);
		assert.ok(Math.abs(at - 1.5) < 0.1, `seeked to ${at}`);
		await closeWithEscape();
		// The closed preview's player lets its file go.
		await waitUntilReleased(program.browser, `${root}/pv-tone.wav`);
	});

	test('a WebM video plays in the video player and seeks', async () => {
		await openPreviewOf('pv-clip.webm');
		const metadata = await mediaMetadata(program.browser, 'video');
		assert.equal(metadata.failure, null);
		assert.ok(Math.abs(metadata.duration - WEBM_SECONDS) < 0.1, `duration ${metadata.duration}`);
		const played = await playUntil(program.browser, 'video', 0.5);
		assert.ok(played.currentTime >= 0.5, JSON.stringify(played));
		// Frames were decoded, not only the container read.
		assert.equal(await inPreview(program.browser, () => program.browser.execute(() => document.querySelector('video').videoWidth)), 160);
		const at = await seekTo(program.browser, 'video', 2);
		assert.ok(Math.abs(at - 2) < 0.1, `seeked to ${at}`);
		await closeWithEscape();
		await waitUntilReleased(program.browser, `${root}/pv-clip.webm`);
	});

	test('a PDF is drawn by the preview\'s own reader, its pages one below the other with their text', async () => {
		const { browser } = program;
		const shown = await openPreviewOf('pv-two.pdf');
		assert.equal(shown.title, 'pv-two.pdf');
		await results.waitForPdfPage(browser, 'Page 1', 'First page of two');
		const frames = () => browser.execute(() => document.querySelectorAll('iframe, embed, object').length);
		assert.deepEqual([await frames(), await inPreview(browser, frames)], [0, 0]);
		await inPreview(browser, () => browser.execute(() => {
			const list = document.querySelector('[role="document"] [role="group"]').closest('[style*="overflow"]');
			list.scrollTop = list.scrollHeight;
		}));
		await results.waitForPdfPage(browser, 'Page 2', 'Second page of two');
		await closeWithEscape();
	});

	test('a PDF\'s text in a font it does not hold is read through the character maps the page carries', async () => {
		await openPreviewOf('pv-japanese.pdf');
		await results.waitForPdfPage(program.browser, 'Page 1', '日本語の頁');
		await closeWithEscape();
	});

	test('a script in a PDF never runs: nothing reaches the network and the window keeps answering', async () => {
		const { browser } = program;
		await openPreviewOf('pv-script.pdf');
		await results.waitForPdfPage(browser, 'Page 1', 'Scripted page');
		assert.equal(await browser.execute(() => document.title), 'Kelvo Search');
		assert.equal(listener.connections, 0);
		await closeWithEscape();
	});

	test('a PDF of 200 MiB shows its first page by ranges; one of 2 GB is not opened', async () => {
		const { browser } = program;
		// Read whole, it would be refused: the protocol serves no file this large in one answer.
		await openPreviewOf('pv-large.pdf');
		await results.waitForPdfPage(browser, 'Page 1', 'First page of 200 MiB');
		await closeWithEscape();

		await refusedAsTooLarge('pv-huge.pdf', 64);
	});

	test('a file that is no PDF shows why in the error box', async () => {
		const shown = await openPreviewOf('pv-broken.pdf');
		assert.match(shown.body, /Invalid PDF structure/);
		await closeWithEscape();
	});

	test('an image shows; one too large to read whole says so instead of flooding the window', async () => {
		const { browser } = program;
		await openPreviewOf('pv-dot.png');
		const shownWidth = () => inPreview(browser, () => browser.execute(() => document.querySelector('img[alt="pv-dot.png"]')?.naturalWidth));
		await browser.waitUntil(async () => (await shownWidth()) === 1, WAIT);
		await closeWithEscape();

		await refusedAsTooLarge('pv-huge.png', 32);
	});

	test('a file preview runs in a process of its own, over the dialog\'s body and its size, the only one that reads its file', async () => {
		const { browser } = program;
		const pagePid = webProcessPid();
		await openPreviewOf('pv-utf8.txt');
		const previewPid = previewProcessPid();
		assert.ok(previewPid !== null && previewPid !== pagePid, `page ${pagePid}, preview ${previewPid}`);
		const body = await browser.execute(() => {
			const { width, height } = document.querySelector('[data-preview-view]').getBoundingClientRect();
			return [Math.round(width), Math.round(height)];
		});
		const view = await inPreview(browser, () => browser.execute(() => [innerWidth, innerHeight]));
		assert.ok(view.every((size, at) => Math.abs(size - body[at]) <= 1), `the dialog's body is ${body}, the preview's view ${view}`);
		const status = (path) =>
			browser.executeAsync((path, done) => {
				fetch(`asset://localhost/${encodeURIComponent(path)}`).then(
					(answer) => done(answer.status),
					() => done('refused')
				);
			}, path);
		const previewed = `${root}/pv-utf8.txt`;
		assert.equal(await status(previewed), 'refused', 'the page read the previewed file');
		assert.deepEqual(await inPreview(browser, async () => [await status(previewed), await status(`${root}/pv-page.html`)]), [200, 'refused']);
		await closeWithEscape();
		await waitUntilEnded(browser, previewPid, 'the closed preview\'s process');
		assert.equal(webProcessPid(), pagePid);
	});

	test('a preview that stops answering is stopped and says so; the page and its search go on as they were', async () => {
		const { browser } = program;
		const pagePid = webProcessPid();
		await openPreviewOf('pv-utf8.txt');
		const previewPid = previewProcessPid();
		await inPreview(browser, () => browser.execute(() => setTimeout(() => { for (;;); })));
		let slowest = 0;
		await browser.waitUntil(
			async () => {
				const asked = performance.now();
				const shown = await results.previewDialog(browser);
				slowest = Math.max(slowest, performance.now() - asked);
				return shown.body === 'This preview was stopped: it stopped answering.';
			},
			{ ...WAIT, timeoutMsg: 'the stuck preview was not stopped' }
		);
		assert.ok(slowest < 2000, `the page took ${slowest.toFixed(0)} ms to answer`);
		assert.equal(await previewWindow(browser), null);
		await waitUntilEnded(browser, previewPid, 'the stopped preview\'s process');
		assert.equal(webProcessPid(), pagePid);
		assert.ok(await results.resultRow(browser, `${root}/pv-utf8.txt`).isDisplayed());
		await closeWithEscape();
	});

	test('Escape typed in a preview that is stuck closes it', async () => {
		const { browser } = program;
		await openPreviewOf('pv-utf8.txt');
		// Stuck once the driver has come back to the page, which takes the keyboard from the preview
		// (its blur): a stuck page would hold the driver's look into it.
		await inPreview(browser, () =>
			browser.execute(() => addEventListener('blur', () => { for (;;); }, { once: true }))
		);
		// The user clicks into the preview, which gives its view the keyboard, and presses Escape:
		// keys from the display, to the view under the pointer and then the one with the keyboard.
		const { x, y } = await browser.execute(() => {
			const box = document.querySelector('[data-preview-view]').getBoundingClientRect();
			return { x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2) };
		});
		const previewPid = previewProcessPid();
		const busyFrom = cpuSecondsOf(previewPid);
		await browser.waitUntil(async () => cpuSecondsOf(previewPid) - busyFrom > 0.3, {
			...WAIT,
			timeoutMsg: 'the preview did not get stuck'
		});
		const clicked = spawnSync('xdotool', ['mousemove', String(x), String(y), 'click', '1']);
		assert.equal(clicked.status, 0, String(clicked.stderr));
		keyFromDisplay('Escape');
		let stopped = false;
		await browser.waitUntil(
			async () => {
				const shown = await results.previewDialog(browser);
				stopped ||= shown?.body.startsWith('This preview was stopped') ?? false;
				return shown === null;
			},
			{ ...WAIT, timeoutMsg: 'Escape in the stuck preview did not close it' }
		);
		assert.equal(stopped, false, 'the preview was stopped as stuck before Escape closed it');
		assert.equal(await previewWindow(browser), null);
	});

	test('a 4 GiB media file settles without holding up the window or growing the program', async () => {
		const pid = programPid();
		const before = memoryOf(pid);
		await openPreviewOf('pv-huge.mp4');
		// Holes make no video: the player gives up on it, and does so without reading it whole.
		const metadata = await mediaMetadata(program.browser, 'video');
		assert.notEqual(metadata.failure, null, JSON.stringify(metadata));
		await closeWithEscape();
		const after = memoryOf(pid);
		const grown = after.rssMiB - before.rssMiB;
		assert.ok(grown < 32, `the program grew by ${grown.toFixed(1)} MiB (${before.rssMiB.toFixed(0)} to ${after.rssMiB.toFixed(0)})`);
	});

	test('a folder of 800 entries previews 500 of them, folders first, each group by name', async () => {
		const { browser } = program;
		await results.clickRow(browser, `${root}/pv-many`, 'right');
		await results.chooseMenuItem(browser, 'Preview');
		const shown = await results.waitForPreview(browser);
		assert.equal(shown.title, 'Folder Preview: pv-many');
		assert.equal(shown.path, `${root}/pv-many`);
		const names = shown.rows.map((row) => row.name);
		assert.equal(names.length, 500);
		const folders = names.filter((name) => name.startsWith('dir-'));
		assert.ok(folders.length > 0, 'no folder among the entries');
		assert.deepEqual(names.slice(0, folders.length), folders, 'a file came before a folder');
		const files = names.slice(folders.length);
		assert.deepEqual(folders, [...folders].sort());
		assert.deepEqual(files, [...files].sort());
		assert.ok(shown.rows.every((row) => row.isDir === row.name.startsWith('dir-')));
	});

	test('"Open in Files" reveals the folder and leaves its preview open; one Escape closes preview and menu', async () => {
		const { browser } = program;
		const before = recordedCalls().length;
		await page.click(browser, 'Open in Files');
		await browser.waitUntil(async () => recordedCalls().length > before, {
			...WAIT,
			timeoutMsg: 'no file manager was started'
		});
		assert.deepEqual(recordedCalls().at(-1), ['xdg-open', `${root}/pv-many`]);
		assert.equal((await results.overlaysOpen(browser)).dialog, true);

		// A menu opened beside the preview: the same Escape closes both.
		await browser.execute((path) => {
			const row = document.querySelector(`section[aria-label="Results"] button[title="${CSS.escape(path)}"]`);
			row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 40, clientY: 40 }));
		}, `${root}/pv-utf8.txt`);
		assert.deepEqual(await results.overlaysOpen(browser), { menu: true, dialog: true });
		await closeWithEscape();
	});

	test('"Open in File Manager" shows a file selected through the bus and opens a folder', async () => {
		const { browser } = program;
		const before = recordedCalls().length;
		await results.clickRow(browser, `${root}/pv-utf8.txt`, 'right');
		await results.chooseMenuItem(browser, 'Open in File Manager');
		await results.clickRow(browser, `${root}/pv-many`, 'right');
		await results.chooseMenuItem(browser, 'Open in File Manager');
		await browser.waitUntil(async () => recordedCalls().length >= before + 2, {
			...WAIT,
			timeoutMsg: `calls: ${JSON.stringify(recordedCalls())}`
		});
		const calls = recordedCalls().slice(before);
		const fileUri = `file://${root.split('/').map(encodeURIComponent).join('/')}/pv-utf8.txt`;
		assert.deepEqual(
			calls.find((call) => call[0] === 'gdbus'),
			[
				'gdbus', 'call', '--session', '--dest', 'org.freedesktop.FileManager1',
				'--object-path', '/org/freedesktop/FileManager1',
				'--method', 'org.freedesktop.FileManager1.ShowItems', `['${fileUri}']`, ''
			]
		);
		assert.deepEqual(calls.find((call) => call[0] === 'xdg-open'), ['xdg-open', `${root}/pv-many`]);
		assert.deepEqual(await results.overlaysOpen(browser), { menu: false, dialog: false });
	});
});
