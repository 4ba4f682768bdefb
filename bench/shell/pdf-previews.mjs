// PDF previews in the real window, as a user opens them from the result tree. Three measures;
// figures only, nothing is asserted.
//
//   rounds FOLDER [ROUNDS]  previews every PDF of FOLDER in turn (each until its first page has
//                           ink, or it shows why not), ROUNDS times (5), and prints after each
//                           round and 20 s idle the web process's resident memory and the fonts
//                           the page holds, and again after a minute idle: what closed previews
//                           leave behind.
//   bombs [NAME...]         previews PDFs made to cost far more than they show (a path of 3
//                           million segments, a zigzag of 2 million, forms nested 10 deep, a
//                           23,000 × 23,000 image and a 34,862 × 4,332 image mask), each for 20 s,
//                           and prints the web process's growth, the longest time the page did not
//                           answer (a WebDriver call every 100 ms), how long Escape took to close it
//                           and the processor time the web process used in the 5 s after (all
//                           five, or those NAMEd). One that freezes the page ends the run.
//   first-ink FILE [RUNS]   times from choosing Preview to ink on the first page (3 runs), and
//                           prints the web process's growth meanwhile.
//
// Usage: KELVO_E2E_PROGRAM=<test executable, absolute> tests/e2e/on-display.sh \
//          node ../../bench/shell/pdf-previews.mjs MODE [ARGS]
import { copyFileSync, readdirSync, realpathSync, writeFileSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { closeProgram, startDriver } from '../../tests/e2e/lib/driver.mjs';
import * as bombs from '../../tests/e2e/lib/one-page-pdfs.mjs';
import { cpuSecondsOf, memoryOf, ownProcesses } from '../../tests/e2e/lib/processes.mjs';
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

/** True once the first page shows ink, or the preview shows why it shows none. */
function firstPageSettled(browser) {
	return browser.execute(() => {
		const dialog = document.querySelector('[role="dialog"]');
		if (!dialog) return false;
		if (dialog.querySelector('input[type="password"], .text-\\(--danger\\)')) return true;
		const first = dialog.querySelector('[role="document"] [role="group"][aria-label="Page 1"]');
		if (!first) return false;
		if (/too complex/.test(first.textContent)) return true;
		const canvas = first.querySelector('canvas');
		if (!canvas || canvas.width === 0) return false;
		// Ink: a pixel that is not white.
		const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
		for (let at = 0; at < pixels.length; at += 4) {
			if (pixels[at + 3] > 0 && (pixels[at] < 250 || pixels[at + 1] < 250 || pixels[at + 2] < 250)) return true;
		}
		return false;
	});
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

const webProcess = () => ownProcesses('WebKitWebProces')[0];

async function rounds(folder, count = 5) {
	const pdfs = readdirSync(folder).filter((name) => name.toLowerCase().endsWith('.pdf')).sort();
	const files = Object.fromEntries(
		pdfs.map((name) => [`${PREFIX}${name}`, (to) => copyFileSync(join(folder, name), to)])
	);
	await withTree(files, async (browser, root) => {
		const pid = webProcess();
		await sleep(10_000);
		const report = async (label) =>
			console.log(
				`${label.padEnd(22)} web process ${mib(memoryOf(pid).rssMiB)}, fonts in the page ${await browser.execute(() => document.fonts.size)}`
			);
		console.log(`${pdfs.length} PDFs of ${folder}, ${count} rounds:`);
		await report('before');
		for (let round = 1; round <= count; round++) {
			for (const name of Object.keys(files)) {
				await openPreview(browser, `${root}/${name}`);
				await browser.waitUntil(() => firstPageSettled(browser), {
					timeout: 120_000,
					interval: 50,
					timeoutMsg: `${name} showed no ink in 2 minutes`
				});
				await closePreview(browser);
			}
			// Time for the engine's collector and allocator to give back what is garbage.
			await sleep(20_000);
			await report(`after round ${round}`);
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

/** The longest a WebDriver call waited for the page, over `seconds`, and the peak memory meanwhile. */
async function watchPage(browser, pid, seconds) {
	let worst = 0;
	let peak = 0;
	for (const end = Date.now() + seconds * 1000; Date.now() < end; await sleep(100)) {
		const start = Date.now();
		const answered = await Promise.race([
			browser.execute(() => 1).then(() => true),
			sleep(Math.max(1000, end - start)).then(() => false)
		]);
		worst = Math.max(worst, Date.now() - start);
		peak = Math.max(peak, memoryOf(pid)?.rssMiB ?? 0);
		if (!answered) return { worst, peak, frozen: true };
	}
	return { worst, peak, frozen: false };
}

async function bombRun(names) {
	const chosen = Object.entries(BOMBS).filter(([name]) => names.length === 0 || names.includes(name));
	const files = Object.fromEntries(chosen.map(([name, make]) => [`${PREFIX}${name}`, (to) => writeFileSync(to, make())]));
	await withTree(files, async (browser, root) => {
		const pid = webProcess();
		await sleep(10_000);
		for (const name of Object.keys(files)) {
			const before = memoryOf(pid).rssMiB;
			await openPreview(browser, `${root}/${name}`);
			const watched = await watchPage(browser, pid, 20);
			if (watched.frozen) {
				console.log(`${name}: the page did not answer for ${watched.worst} ms; stopped there`);
				return;
			}
			const shown = await browser.execute(() =>
				document.querySelector('[role="dialog"] [role="document"]')?.textContent.replace(/\s+/g, ' ').trim()
			);
			const closeStart = Date.now();
			await closePreview(browser);
			const closeMs = Date.now() - closeStart;
			const cpu = cpuSecondsOf(pid);
			await sleep(5000);
			console.log(
				`${name}: grew ${mib(watched.peak - before)} at most, longest without answer ${watched.worst} ms, ` +
					`closed in ${closeMs} ms, ${(cpuSecondsOf(pid) - cpu).toFixed(2)} s of processor in the 5 s after; shows "${shown}"`
			);
		}
	});
}

async function firstInk(file, runs = 3) {
	const name = `${PREFIX}${basename(file)}`;
	await withTree({ [name]: (to) => copyFileSync(resolve(file), to) }, async (browser, root) => {
		const pid = webProcess();
		await sleep(10_000);
		for (let run = 1; run <= runs; run++) {
			const before = memoryOf(pid).rssMiB;
			let peak = before;
			const start = Date.now();
			await openPreview(browser, `${root}/${name}`);
			let ended = false;
			await browser.waitUntil(
				async () => {
					const memory = memoryOf(pid);
					if (!memory) return (ended = true);
					peak = Math.max(peak, memory.rssMiB);
					return firstPageSettled(browser);
				},
				{ timeout: 300_000, interval: 20 }
			);
			if (ended) {
				console.log(`${basename(file)}: the page's process ended after ${Date.now() - start} ms, having grown ${mib(peak - before)}`);
				return;
			}
			const ms = Date.now() - start;
			const refused = await browser.execute(() =>
				/too complex/.test(document.querySelector('[role="dialog"] [role="document"]')?.textContent ?? '')
			);
			console.log(
				`${basename(file)}: first page's ${refused ? '"too complex"' : 'ink'} after ${ms} ms, ` +
					`web process grew ${mib(peak - before)} at most`
			);
			await closePreview(browser);
			// Time for the engine's collector to give back the closed preview's memory before the next.
			await sleep(10_000);
		}
	});
}

console.log(`load average ${(await import('node:os')).loadavg().map((value) => value.toFixed(1)).join(' ')}`);
if (mode === 'rounds') await rounds(args[0], Number(args[1] ?? 5));
else if (mode === 'bombs') await bombRun(args);
else if (mode === 'first-ink') await firstInk(args[0], Number(args[1] ?? 3));
else throw new Error('usage: pdf-previews.mjs rounds FOLDER [ROUNDS] | bombs | first-ink FILE [RUNS]');
