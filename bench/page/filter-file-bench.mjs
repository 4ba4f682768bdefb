// Page benchmark of filter files that list many folders, in the program's real window: a file
// whose scope lists them is loaded through the title bar's "Load Filter", its scope list scrolled
// to the end, a letter typed into the name, a folder removed and a search run over the scope;
// then the same folders are picked in the folder dialog; then a file that excludes them is loaded
// and its excluded-folder dialog opened and scrolled. For each step: how long until its outcome
// showed, and the longest time the page did not answer (the longest gap between ticks of a 10 ms
// timer of the page; the gap between painted frames is printed too, but frames come irregularly
// on the virtual display). Figures only; nothing is asserted.
// Run through `bench/page/run.sh filter-file-bench.mjs`; KELVO_BENCH_FOLDERS sets the number of
// folders (40,000), which are made under /tmp and removed afterwards.
import { mkdirSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { answerNextFileDialog, dialogAnswerTaken } from '../../tests/e2e/lib/dialog-answers.mjs';
import { makeTree, removeTree } from '../../tests/e2e/lib/tree.mjs';
import * as page from '../../tests/e2e/lib/search-page.mjs';

const { startDriver, closeProgram } = await import('../../tests/e2e/lib/driver.mjs');

const FOLDERS = Number(process.env.KELVO_BENCH_FOLDERS ?? 40_000);
const STEP_TIMEOUT_MS = 600_000;

/**
 * Short paths (about 19 bytes), so a file of 40,000 of them takes about 800 KB, below the 1 MiB
 * that the back end loads at most.
 */
function folderNames(root) {
	return Array.from({ length: FOLDERS }, (_, i) => join(root, String(i).padStart(5, '0')));
}

function writeProfile(path, filters) {
	writeFileSync(path, JSON.stringify({ version: 1, filters }, null, 2));
	return path;
}

/**
 * Runs inside the page: a moment after this script has returned, runs the step's action, then
 * records every gap between ticks of a 10 ms timer and between animation frames until the step's
 * outcome has shown and the page has painted `settleMs` with no gap above 50 ms. The step's time
 * runs from the action to the first frame that showed its outcome. (The page's policy allows no
 * script made from text, so the steps are written out here.)
 */
function scheduleStep(step, lastFolder, settleMs) {
	const $ = (selector) => document.querySelector(selector);
	const buttonNamed = (name) =>
		[...document.querySelectorAll('button')].find(
			(b) => b.textContent.trim() === name || b.getAttribute('aria-label') === name
		);
	const listText = (label) => $(`[aria-label="${label}"]`)?.textContent ?? '';
	const scrollToEnd = (label) => {
		const list = $(`[aria-label="${label}"]`);
		const scroller =
			[list, ...list.querySelectorAll('*'), list.parentElement].find(
				(e) => e.scrollHeight > e.clientHeight + 1 && getComputedStyle(e).overflowY !== 'visible'
			) ?? list;
		scroller.scrollTop = scroller.scrollHeight;
	};
	const primaryText = () => $('aside[aria-label="Search Builder"] button')?.textContent.trim();
	const steps = {
		nothing: [() => {}, () => true],
		load: [
			() => window.dispatchEvent(new CustomEvent('kelvo-load-filter')),
			() => $('[aria-label="Selected folders"]') !== null
		],
		'load-excluded': [
			() => window.dispatchEvent(new CustomEvent('kelvo-load-filter')),
			() => $('[aria-label="Selected folders"]') === null
		],
		'scroll-scope': [() => scrollToEnd('Selected folders'), () => listText('Selected folders').includes(lastFolder)],
		type: [
			() => {
				const input = $('#query-input');
				input.value += 'x';
				input.dispatchEvent(new Event('input', { bubbles: true }));
			},
			() => true
		],
		remove: [
			() => $('[aria-label="Selected folders"] button[aria-label="Remove selected folder"]').click(),
			() => !listText('Selected folders').includes('/00000')
		],
		search: [() => buttonNamed('Search').click(), () => primaryText() === 'Search'],
		pick: [() => buttonNamed('Browse for folders').click(), () => $('[aria-label="Selected folders"]') !== null],
		'open-excluded': [() => buttonNamed('Edit').click(), () => $('[aria-label="Excluded folders"]') !== null],
		'scroll-excluded': [() => scrollToEnd('Excluded folders'), () => listText('Excluded folders').includes(lastFolder)]
	};
	const [action, done] = steps[step];
	window.__filterBench = null;
	setTimeout(() => {
		const start = performance.now();
		let lastTick = start;
		let lastFrame = start;
		let maxTick = 0;
		let maxFrame = 0;
		let doneAt = null;
		let quietSince = null;
		const gaps = [];
		const timer = setInterval(() => {
			const now = performance.now();
			const gap = now - lastTick;
			if (gap > 100) gaps.push(Math.round(gap));
			maxTick = Math.max(maxTick, gap);
			lastTick = now;
		}, 10);
		const frame = () => {
			const now = performance.now();
			const gap = now - lastFrame;
			maxFrame = Math.max(maxFrame, gap);
			lastFrame = now;
			if (doneAt === null && done()) doneAt = now;
			if (doneAt !== null) {
				quietSince = gap > 50 ? now : (quietSince ?? now);
				if (now - quietSince >= settleMs) {
					clearInterval(timer);
					window.__filterBench = { stepMs: doneAt - start, maxTick, maxFrame, gaps };
					return;
				}
			}
			requestAnimationFrame(frame);
		};
		requestAnimationFrame(frame);
		action();
	}, 100);
}

async function measure(browser, name, step, settleMs = 1500) {
	await browser.execute(scheduleStep, step, String(FOLDERS - 1).padStart(5, '0'), settleMs);
	const deadline = Date.now() + STEP_TIMEOUT_MS;
	while (Date.now() < deadline) {
		await new Promise((resolve) => setTimeout(resolve, 1000));
		let result;
		try {
			result = await browser.execute(() => window.__filterBench);
		} catch {
			continue; // a page that does not answer for longer than the script timeout
		}
		if (result) {
			const load = readFileSync('/proc/loadavg', 'utf8').split(' ')[0];
			console.log(
				`  ${name.padEnd(44)} took ${(result.stepMs / 1000).toFixed(2)} s; longest stall ` +
					`${result.maxTick.toFixed(0)} ms (timer), ${result.maxFrame.toFixed(0)} ms (frames); ` +
					`stalls over 100 ms: ${result.gaps.length ? result.gaps.join(', ') : 'none'} (load ${load})`
			);
			return result;
		}
	}
	console.log(`  ${name}: did not finish within ${STEP_TIMEOUT_MS / 1000} s`);
	return null;
}

async function loadProfile(browser, name, path, step) {
	answerNextFileDialog(path);
	if (!(await measure(browser, name, step))) throw new Error(`${name}: the file was not loaded`);
	if (!dialogAnswerTaken()) throw new Error('the load dialog did not take its answer');
}

const tree = makeTree({ 'profiles/.keep': '' });
const shortRoot = mkdtempSync('/tmp/k');
const driver = await startDriver();
let browser;
try {
	const folders = folderNames(shortRoot);
	for (const folder of folders) mkdirSync(folder, { recursive: true });
	const scopeFile = writeProfile(join(tree, 'profiles', 'scope.ksearch'), [
		{ type: 'name_contains', value: 'nothing-matches-this' },
		{ type: 'drive', value: 'ALL' },
		{ type: 'subfolder', value: folders.join('\n') },
		{ type: 'file_only' }
	]);
	const excludedFile = writeProfile(join(tree, 'profiles', 'excluded.ksearch'), [
		{ type: 'drive', value: 'ALL' },
		{ type: 'exclude_path_prefix', value: folders.join('\n') },
		{ type: 'file_only' }
	]);
	console.log(
		`${FOLDERS} folders; scope file ${(statSync(scopeFile).size / 1024).toFixed(0)} KB, ` +
			`excluded-folder file ${(statSync(excludedFile).size / 1024).toFixed(0)} KB`
	);

	browser = await driver.open();
	await page.waitForSearchApp(browser);
	await page.setSearchMode(browser, 'streaming');

	await measure(browser, 'an action that changes nothing', 'nothing', 500);
	await loadProfile(browser, 'load the scope file', scopeFile, 'load');
	await measure(browser, 'scroll the scope list to its end', 'scroll-scope');
	await measure(browser, 'type a letter into the name', 'type');
	await measure(browser, 'remove the first scope folder', 'remove');
	await measure(browser, 'start a search with that scope, until it ends', 'search', 3000);

	await page.click(browser, 'Reset Form');
	await page.click(browser, 'Folder');
	answerNextFileDialog(folders);
	await measure(browser, 'pick the folders in the folder dialog', 'pick');

	await loadProfile(browser, 'load the excluded-folder file', excludedFile, 'load-excluded');
	await page.click(browser, 'Advanced Filters');
	await measure(browser, 'open the excluded-folder dialog', 'open-excluded');
	await measure(browser, 'scroll the excluded folders to their end', 'scroll-excluded');
} finally {
	// The folders go first: a program that does not close would otherwise leave them behind.
	removeTree(tree);
	rmSync(shortRoot, { recursive: true, force: true });
	if (browser) await closeProgram(browser);
	await driver.stop();
}
