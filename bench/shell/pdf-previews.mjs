// PDF previews in the real window, as a user opens them from the result tree. A preview's reader
// is a page of its own in a web view and process of its own, laid over the page's dialog: the
// figures of the page's web process and of the preview's are given apart. Three measures;
// figures only, nothing is asserted.
//
//   rounds FOLDER [ROUNDS]  previews every PDF of FOLDER in turn (each until its first page has
//                           ink, or it shows why not), ROUNDS times (5), and prints after each
//                           round and 20 s idle the page's web process's resident memory, the
//                           fonts the page holds and the preview processes still running, with
//                           the largest peak a preview's process reached in the round, and again
//                           after a minute idle: what closed previews leave behind.
//   bombs [NAME...]         previews PDFs made to cost far more than they show (a path of 3
//                           million segments, a zigzag of 2 million, forms nested 10 deep, a
//                           23,000 × 23,000 image and a 34,862 × 4,332 image mask), each for 20 s,
//                           and prints the page's process's growth, the preview's process's peak
//                           and processor time, the longest time the page did not answer (a
//                           WebDriver call every 100 ms), how long Escape took to close it, the
//                           processor time the page's process used in the 5 s after and whether
//                           the preview's process had ended by then (all five, or those NAMEd).
//                           One that freezes the page ends the run.
//   first-ink FILE...       times from choosing Preview to the preview's page being handed the file
//                           and to ink on the first page (or, for a picture, to the picture being
//                           shown), both seen by the preview's own page (RUNS=5 runs of each file,
//                           and their median), with the preview's process's memory then and at
//                           its peak.
//
// Usage: KELVO_E2E_PROGRAM=<test executable, absolute> tests/e2e/on-display.sh \
//          node ../../bench/shell/pdf-previews.mjs MODE [ARGS]
import { copyFileSync, readdirSync, realpathSync, writeFileSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { closeProgram, startDriver } from '../../tests/e2e/lib/driver.mjs';
import * as bombs from '../../tests/e2e/lib/one-page-pdfs.mjs';
import { inPreview, nextPreviewWindow, pageWindow } from '../../tests/e2e/lib/preview-view.mjs';
import { cpuSecondsOf, isRunning, memoryOf, ownProcesses, previewProcessPid, webProcessPid } from '../../tests/e2e/lib/processes.mjs';
import * as results from '../../tests/e2e/lib/results-page.mjs';
import * as page from '../../tests/e2e/lib/search-page.mjs';
import { makeTree, removeTree } from '../../tests/e2e/lib/tree.mjs';

const [mode, ...args] = process.argv.slice(2);
const PREFIX = 'bench-';
const mib = (value) => `${value.toFixed(0)} MiB`;

/** Searches the tree for the files and opens the folders down to it. */
async function showTree(browser, root) {
	await results.searchFolderByName(browser, PREFIX, root);
	await page.openFolderRowsDownTo(browser, root);
}

async function openPreview(browser, path) {
	await results.clickRow(browser, path, 'right');
	await results.chooseMenuItem(browser, 'Preview');
}

async function closePreview(browser) {
	await browser.keys('Escape');
	await browser.waitUntil(() => browser.execute(() => !document.querySelector('[role="dialog"]')), {
		timeout: 60_000,
		interval: 20
	});
}

/**
 * Runs in the preview's page: true once the first page shows ink, or a picture is shown, or the
 * preview shows why it shows neither.
 */
function firstPageSettled() {
	if (document.querySelector('input[type="password"], .text-\\(--danger\\)')) return true;
	const picture = document.querySelector('img');
	if (picture) return picture.complete && picture.naturalWidth > 0 && picture.getBoundingClientRect().width > 0;
	const first = document.querySelector('[role="document"] [role="group"][aria-label="Page 1"]');
	if (!first) return false;
	if (/too complex/.test(first.textContent)) return true;
	const canvas = first.querySelector('canvas');
	if (!canvas || canvas.width === 0) return false;
	// Ink: a pixel that is not white, of every fourth, which any line of text or picture has.
	const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
	for (let at = 0; at < pixels.length; at += 16) {
		if (pixels[at + 3] > 0 && (pixels[at] < 250 || pixels[at + 1] < 250 || pixels[at + 2] < 250)) return true;
	}
	return false;
}

/** The line the page's dialog shows in place of a preview the shell stopped, or null. */
function stoppedLine(browser) {
	return browser.execute(() => {
		const text = document.querySelector('[role="dialog"] header')?.nextElementSibling?.textContent.trim() ?? '';
		return text.startsWith('This preview was stopped') ? text : null;
	});
}

/**
 * Has the next preview's page, started ahead, note when (Date.now()) it is handed its file and
 * when its first page is settled, looked for by the page itself every 10 ms: neither the driver's
 * finding the preview's window nor its calls come into the figures. Null when no preview page was
 * started ahead.
 */
async function watchNextPreview(browser) {
	const next = await nextPreviewWindow(browser);
	if (!next) return null;
	const page = await pageWindow(browser);
	await browser.switchToWindow(next);
	await browser.execute(`
		const settled = ${firstPageSettled.toString()};
		const seen = (window.kelvoBenchSeen = { handed: 0, settled: 0 });
		const look = () => {
			if (!seen.handed && location.search !== '') seen.handed = Date.now();
			if (seen.handed && settled()) seen.settled = Date.now();
			else setTimeout(look, 10);
		};
		look();`);
	await browser.switchToWindow(page);
	return next;
}

/**
 * Waits until the preview watched by `watchNextPreview` (its window `watched`) has settled its
 * first page, looking every `interval` ms; back in the page's window after. Resolves with when
 * (Date.now()) the preview's page was handed its file and its first page settled, and the
 * preview's process's memory then; or with the line of the dialog if the shell stopped the preview
 * first.
 */
async function waitForFirstInk(browser, watched, { timeout, interval }) {
	const page = await pageWindow(browser);
	const deadline = Date.now() + timeout;
	const pid = previewProcessPid();
	try {
		await browser.switchToWindow(watched);
		for (;;) {
			const seen = await browser.execute(() => window.kelvoBenchSeen);
			if (seen.settled) {
				const memory = memoryOf(pid);
				await browser.switchToWindow(page);
				return { opened: seen.handed, settled: seen.settled, memory };
			}
			if (Date.now() > deadline) throw new Error(`the first page was not settled in ${timeout / 1000} s`);
			await sleep(interval);
		}
	} catch (error) {
		// The shell ended the preview while it was looked at: the page says why.
		await browser.switchToWindow(page);
		const stopped = await stoppedLine(browser);
		if (stopped) return { stopped };
		throw error;
	}
}

/**
 * Opens the file's preview, in the page started ahead for the next preview, and waits as
 * `waitForFirstInk` does; with when (Date.now()) Preview was clicked in the row's menu.
 */
async function previewFirstPage(browser, path, timeout) {
	const deadline = Date.now() + 30_000;
	let watched;
	while (!(watched = await watchNextPreview(browser))) {
		if (Date.now() > deadline) throw new Error('no preview page was started ahead');
		await sleep(100);
	}
	// Timed from the click on the menu's Preview, as the page saw it: listened for once the menu is
	// open, since a listener armed before took the right click on the row for it.
	await results.clickRow(browser, path, 'right');
	await browser.execute(() => {
		window.kelvoBenchChosen = 0;
		addEventListener('click', () => (window.kelvoBenchChosen = Date.now()), { capture: true, once: true });
	});
	await results.chooseMenuItem(browser, 'Preview');
	const start = await browser.execute(() => window.kelvoBenchChosen);
	return { start, ...(await waitForFirstInk(browser, watched, { timeout, interval: 50 })) };
}

async function withTree(files, run) {
	const tree = makeTree({});
	for (const [name, write] of Object.entries(files)) write(join(tree, name));
	const driver = await startDriver();
	const browser = await driver.open();
	try {
		const root = realpathSync(tree);
		await showTree(browser, root);
		await run(browser, root);
	} finally {
		await Promise.race([closeProgram(browser).catch(() => undefined), sleep(5000)]);
		for (const pid of ownProcesses('kelvo-search')) process.kill(pid, 'SIGKILL');
		await driver.stop();
		removeTree(tree);
	}
}

/** The web processes running now besides the page's: none once every preview has closed. */
const previewProcessesLeft = () => ownProcesses('WebKitWebProces').filter(isRunning).length - 1;

async function rounds(folder, count = 5) {
	const pdfs = readdirSync(folder).filter((name) => name.toLowerCase().endsWith('.pdf')).sort();
	const files = Object.fromEntries(
		pdfs.map((name) => [`${PREFIX}${name}`, (to) => copyFileSync(join(folder, name), to)])
	);
	await withTree(files, async (browser, root) => {
		const pid = webProcessPid();
		await sleep(10_000);
		const report = async (label, previewPeak) =>
			console.log(
				`${label.padEnd(22)} page's web process ${mib(memoryOf(pid).rssMiB)}, fonts in the page ${await browser.execute(() => document.fonts.size)}, ` +
					`preview processes running ${previewProcessesLeft()}` +
					(previewPeak === undefined ? '' : `, largest peak of a preview's process in the round ${mib(previewPeak)}`)
			);
		console.log(`${pdfs.length} PDFs of ${folder}, ${count} rounds:`);
		await report('before');
		for (let round = 1; round <= count; round++) {
			let previewPeak = 0;
			for (const name of Object.keys(files)) {
				const settled = await previewFirstPage(browser, `${root}/${name}`, 120_000);
				if (settled.stopped) console.log(`  ${name}: ${settled.stopped}`);
				else previewPeak = Math.max(previewPeak, settled.memory?.peakMiB ?? 0);
				await closePreview(browser);
			}
			// Time for the engine's collector and allocator to give back what is garbage.
			await sleep(20_000);
			await report(`after round ${round}`, previewPeak);
		}
		await sleep(60_000);
		await report('after a minute idle');
	});
}

const BOMBS = {
	'path-3M-segments.pdf': () => bombs.pathBombPdf(3_000_000),
	'zigzag-2M-segments.pdf': () => bombs.pathBombPdf(2_000_000, { zigzag: true }),
	'forms-10-deep.pdf': () => bombs.nestedFormsPdf(10, 10),
	'image-23000x23000.pdf': () => bombs.hugeImagePdf(23_000, 23_000),
	'mask-34862x4332.pdf': () => bombs.hugeImagePdf(34_862, 4_332, { mask: true })
};

/**
 * The longest a WebDriver call waited for the page, over `seconds`, the page's process's peak
 * memory meanwhile, and the last preview process seen with its peak (its own, from the system:
 * it may be gone by the end) and processor time.
 */
async function watchPage(browser, pid, seconds) {
	let worst = 0;
	let peak = 0;
	const preview = { pid: null, peakMiB: 0, cpu: 0 };
	const sample = () => {
		peak = Math.max(peak, memoryOf(pid)?.rssMiB ?? 0);
		const current = previewProcessPid();
		if (current !== null && current !== preview.pid) Object.assign(preview, { pid: current, peakMiB: 0, cpu: 0 });
		if (preview.pid === null) return;
		const memory = memoryOf(preview.pid);
		if (!memory) return;
		preview.peakMiB = Math.max(preview.peakMiB, memory.peakMiB);
		try {
			preview.cpu = cpuSecondsOf(preview.pid);
		} catch {
			// ended meanwhile
		}
	};
	for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100)) {
		const start = Date.now();
		const answered = await Promise.race([
			browser.execute(() => 1).then(() => true),
			sleep(Math.max(1000, end - start)).then(() => false)
		]);
		worst = Math.max(worst, Date.now() - start);
		sample();
		if (!answered) return { worst, peak, preview, frozen: true };
	}
	return { worst, peak, preview, frozen: false };
}

async function bombRun(names) {
	const chosen = Object.entries(BOMBS).filter(([name]) => names.length === 0 || names.includes(name));
	const files = Object.fromEntries(chosen.map(([name, make]) => [`${PREFIX}${name}`, (to) => writeFileSync(to, make())]));
	await withTree(files, async (browser, root) => {
		const pid = webProcessPid();
		await sleep(10_000);
		for (const name of Object.keys(files)) {
			const before = memoryOf(pid).rssMiB;
			await openPreview(browser, `${root}/${name}`);
			const watched = await watchPage(browser, pid, 20);
			if (watched.frozen) {
				console.log(`${name}: the page did not answer for ${watched.worst} ms; stopped there`);
				return;
			}
			const shown =
				(await stoppedLine(browser)) ??
				(await inPreview(browser, () =>
					browser.execute(() => document.querySelector('[role="document"]')?.textContent.replace(/\s+/g, ' ').trim())
				));
			const closeStart = Date.now();
			await closePreview(browser);
			const closeMs = Date.now() - closeStart;
			const cpu = cpuSecondsOf(pid);
			await sleep(5000);
			const { preview } = watched;
			console.log(
				`${name}: the page's process grew ${mib(watched.peak - before)} at most, ` +
					(preview.pid === null
						? 'no preview process seen, '
						: `the preview's process peaked at ${mib(preview.peakMiB)} after ${preview.cpu.toFixed(1)} s of processor ` +
							`and ${isRunning(preview.pid) ? 'still runs' : 'had ended'} 5 s after the close, `) +
					`longest without answer from the page ${watched.worst} ms, closed in ${closeMs} ms, ` +
					`${(cpuSecondsOf(pid) - cpu).toFixed(2)} s of the page's processor in the 5 s after; shows "${shown}"`
			);
		}
	});
}

async function firstInk(files, runs) {
	const names = new Map(files.map((file) => [`${PREFIX}${basename(file)}`, file]));
	const tree = Object.fromEntries([...names].map(([name, file]) => [name, (to) => copyFileSync(resolve(file), to)]));
	await withTree(tree, async (browser, root) => {
		await sleep(10_000);
		for (const [name, file] of names) {
			const times = [];
			for (let run = 1; run <= runs; run++) {
				const settled = await previewFirstPage(browser, `${root}/${name}`, 300_000);
				if (settled.stopped) console.log(`${basename(file)}: ${settled.stopped}`);
				else {
					times.push(settled.settled - settled.start);
					console.log(
						`${basename(file)}: the preview's page was handed its file after ${settled.opened - settled.start} ms, first page's ink after ${settled.settled - settled.start} ms; ` +
							`the preview's process then ${mib(settled.memory?.rssMiB ?? 0)}, at its peak ${mib(settled.memory?.peakMiB ?? 0)}`
					);
				}
				await closePreview(browser);
				// A user looks at a preview for a while: the next preview's page is started and settled.
				await sleep(5_000);
			}
			times.sort((a, b) => a - b);
			if (times.length > 0) console.log(`${basename(file)}: first ink, median of ${times.length}: ${(times[times.length >> 1] / 1000).toFixed(2)} s`);
		}
	});
}

console.log(`load average ${(await import('node:os')).loadavg().map((value) => value.toFixed(1)).join(' ')}`);
if (mode === 'rounds') await rounds(args[0], Number(args[1] ?? 5));
else if (mode === 'bombs') await bombRun(args);
else if (mode === 'first-ink') await firstInk(args, Number(process.env.RUNS ?? 5));
else throw new Error('usage: pdf-previews.mjs rounds FOLDER [ROUNDS] | bombs | first-ink FILE...');
