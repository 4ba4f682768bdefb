// Page benchmark of the result layouts: with 10,000 matches shown in the program's real window,
// the time from a user's action to the next painted frame that shows its outcome, for switching
// between the three layouts, opening a folder of thousands of matches (in the tree and in the
// focus panel) and previewing the head of a 1 GiB text file. Figures only; nothing is asserted.
// Run through `bench/page/run.sh layouts-bench.mjs`, which builds the test executable and provides
// the display; KELVO_BENCH_REPEATS sets the runs (5), KELVO_BENCH_VERBOSE prints each run's frames.
import { closeSync, openSync, readFileSync, realpathSync, truncateSync, writeSync } from 'node:fs';
import { join } from 'node:path';
import '../../tests/e2e/lib/dialog-answers.mjs';
import { makeTree, removeTree } from '../../tests/e2e/lib/tree.mjs';
import { searchFolderByName } from '../../tests/e2e/lib/results-page.mjs';
import * as page from '../../tests/e2e/lib/search-page.mjs';

const { startDriver, closeProgram } = await import('../../tests/e2e/lib/driver.mjs');

const MARKER = 'kbl-';
// 10,000 matches in all, the result cap: one folder of 4,999, fifty of 100, and the huge file.
const BIG_FOLDER = 'big';
const BIG_MATCHES = 4_999;
const SPREAD_FOLDERS = 50;
const SPREAD_MATCHES = 100;
const HUGE_FILE = `${MARKER}huge.log`;
const HUGE_BYTES = 1024 ** 3;
const REPEATS = Number(process.env.KELVO_BENCH_REPEATS ?? 5);

function generatedFiles() {
	const files = {};
	for (let i = 0; i < BIG_MATCHES; i += 1) files[`${BIG_FOLDER}/${MARKER}${i}.txt`] = '';
	for (let f = 0; f < SPREAD_FOLDERS; f += 1) {
		for (let i = 0; i < SPREAD_MATCHES; i += 1) files[`spread/s${f}/${MARKER}${i}.txt`] = '';
	}
	return files;
}

/** A 1 GiB log: a megabyte of real lines, then a sparse rest, so it costs no disk. */
function writeHugeLog(path) {
	const fd = openSync(path, 'w');
	let line = 0;
	for (let size = 0; size < 1024 * 1024; line += 1) {
		size += writeSync(fd, `${String(line).padStart(8, '0')} INFO request handled in 12 ms\n`);
	}
	closeSync(fd);
	truncateSync(path, HUGE_BYTES);
}

/**
 * Runs inside the page: a moment after this script has returned, performs `action` (a
 * function's text, evaluated in the page), then waits, frame by frame, until `ready` (likewise)
 * holds, and stores the time from the action to the end of the frame that first painted the
 * outcome, and the page's own part of it: its script, then the style and layout that the change
 * needs (forced at once, which the frame would otherwise do). The action starts from a timer of the page
 * and the answer is read later, because the web view holds frames back while an automation
 * script is waiting for its answer.
 */
function scheduleTimeToPaint(actionSource, readySource) {
	const action = new Function(actionSource);
	const ready = new Function(readySource);
	window.__layoutBench = null;
	setTimeout(() => {
		const start = performance.now();
		let script = null;
		let layout = null;
		const frames = [];
		action();
		// The page's own update runs in microtasks queued by the action; this one runs after them.
		queueMicrotask(() => {
			script = performance.now() - start;
			void document.body.offsetHeight;
			layout = performance.now() - start - script;
		});
		const check = () => {
			frames.push(Math.round(performance.now() - start));
			if (!ready()) {
				if (performance.now() - start > 10_000) window.__layoutBench = { failed: true };
				else requestAnimationFrame(check);
				return;
			}
			// The frame whose callbacks found the outcome paints right after them.
			requestAnimationFrame(() => (window.__layoutBench = { total: performance.now() - start, script, layout, frames }));
		};
		requestAnimationFrame(check);
	}, 100);
}

async function measure(browser, action, ready) {
	await browser.execute(scheduleTimeToPaint, action, ready);
	for (let waited = 0; waited < 15_000; waited += 250) {
		await new Promise((resolve) => setTimeout(resolve, 250));
		const result = await browser.execute(() => window.__layoutBench);
		if (result?.failed) return null;
		if (result) {
			if (process.env.KELVO_BENCH_VERBOSE) console.log(`  frames at ${result.frames.join(', ')} ms; painted by ${result.total.toFixed(0)} ms`);
			return result;
		}
	}
	return null;
}

const SHOWN = {
	default: `return !document.querySelector('section[aria-label="Focus panel"], [aria-label="Grouped results"]')
		&& document.querySelector('section[aria-label="Results"] button[title]') !== null;`,
	focus: `return document.querySelector('section[aria-label="Focus panel"] button[title]:not([aria-label])') !== null;`,
	group: `return document.querySelector('[aria-label="Grouped results"] [role="heading"]') !== null;`
};
const LABELS = { default: 'Default', focus: 'Focus', group: 'Group' };

/** Opens the title bar's layout menu (not timed), then times the choice of `layout`. */
async function switchLayout(browser, layout) {
	await (await browser.$('button[aria-label="Explorer layout mode"]')).click();
	await (await browser.$(`[role="option"]=${LABELS[layout]}`)).waitForDisplayed({ timeout: 10_000 });
	return measure(
		browser,
		`[...document.querySelectorAll('[role="option"]')].find((o) => o.textContent.trim() === ${JSON.stringify(LABELS[layout])}).click();`,
		SHOWN[layout]
	);
}

function rowSelector(path, within = 'section[aria-label="Results"]') {
	return `${within} button[title=${JSON.stringify(path)}]`;
}

function clickInPage(selector) {
	return `document.querySelector(${JSON.stringify(selector)}).click();`;
}

async function openTreeDown(browser, path) {
	const segments = path.split('/').filter(Boolean);
	for (let i = 1; i <= segments.length; i += 1) {
		const folder = `/${segments.slice(0, i).join('/')}`;
		const expanded = await browser.execute(
			(selector) => document.querySelector(selector)?.getAttribute('aria-expanded'),
			rowSelector(folder)
		);
		if (expanded !== 'true') await page.toggleFolderRow(browser, folder);
	}
}

async function closeTreeFolder(browser, path) {
	const expanded = await browser.execute(
		(selector) => document.querySelector(selector)?.getAttribute('aria-expanded'),
		rowSelector(path)
	);
	if (expanded === 'true') await page.toggleFolderRow(browser, path);
}

function summary(runs) {
	const known = runs.filter((run) => run !== null);
	if (known.length === 0) return 'n/a';
	const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
	const totals = known.map((run) => run.total);
	const work = known.map((run) => run.script + run.layout);
	return `median ${median(totals).toFixed(0)} ms, max ${Math.max(...totals).toFixed(0)} ms; page's own work median ${median(work).toFixed(0)} ms (${known.length} runs)`;
}

const tree = makeTree(generatedFiles());
const root = realpathSync(tree);
writeHugeLog(join(root, HUGE_FILE));
const driver = await startDriver();
let browser;
try {
	browser = await driver.open();
	await searchFolderByName(browser, MARKER, root);
	console.log(`tree: ${root}; ${await page.statusHeadline(browser)} shown`);

	const figures = {
		'an action that changes nothing': [],
		'switch to Focus': [],
		'switch to Group': [],
		'switch to Default': [],
		[`open a tree folder of ${BIG_MATCHES} matches`]: [],
		[`focus a folder of ${BIG_MATCHES} matches`]: [],
		'preview the head of a 1 GiB text file': []
	};
	const bigFolder = `${root}/${BIG_FOLDER}`;
	for (let run = 0; run < REPEATS; run += 1) {
		// What a frame costs at all on this display and load, for comparison.
		figures['an action that changes nothing'].push(await measure(browser, '', 'return true;'));

		// Layouts, starting from the tree.
		if ((await page.treeRows(browser)).length === 0) await switchLayout(browser, 'default');
		for (const layout of ['focus', 'group', 'default']) {
			figures[`switch to ${LABELS[layout]}`].push(await switchLayout(browser, layout));
		}

		// The big folder in the tree: its ancestors open (not timed), then the folder itself.
		await openTreeDown(browser, root);
		await closeTreeFolder(browser, bigFolder);
		figures[`open a tree folder of ${BIG_MATCHES} matches`].push(
			await measure(
				browser,
				clickInPage(rowSelector(bigFolder)),
				`return document.querySelector(${JSON.stringify(rowSelector(`${bigFolder}/${MARKER}0.txt`))}) !== null;`
			)
		);
		await page.toggleFolderRow(browser, bigFolder);

		// The same folder focused from the focus panel (its parent focused first, not timed).
		await switchLayout(browser, 'focus');
		await page.toggleFolderRow(browser, root);
		const panel = 'section[aria-label="Focus panel"]';
		await browser.$(rowSelector(bigFolder, panel)).waitForDisplayed({ timeout: 10_000 });
		figures[`focus a folder of ${BIG_MATCHES} matches`].push(
			await measure(
				browser,
				clickInPage(rowSelector(bigFolder, panel)),
				`return document.querySelector(${JSON.stringify(rowSelector(`${bigFolder}/${MARKER}0.txt`, panel))}) !== null;`
			)
		);
		await switchLayout(browser, 'default');

		// The huge file's menu (not timed), then Preview until its first line shows.
		await openTreeDown(browser, root);
		// Focusing the big folder opened it in the tree too; closed, the file's row is in view.
		await closeTreeFolder(browser, bigFolder);
		await browser.$(rowSelector(`${root}/${HUGE_FILE}`)).waitForDisplayed({ timeout: 10_000 });
		await browser.execute((s) => document.querySelector(s).click(), rowSelector(`${root}/${HUGE_FILE}`));
		await browser.$('[role="menu"]').waitForDisplayed({ timeout: 10_000 });
		figures['preview the head of a 1 GiB text file'].push(
			await measure(
				browser,
				`[...document.querySelectorAll('[role="menuitem"]')].find((i) => i.textContent.trim() === 'Preview').click();`,
				`return document.querySelector('[role="dialog"] pre')?.textContent.startsWith('00000000 INFO') === true;`
			)
		);
		await browser.keys('Escape');
	}

	const load = readFileSync('/proc/loadavg', 'utf8').split(' ')[0];
	console.log(`\nfrom the action to the next painted frame showing its outcome (target < 100 ms each; load ${load});`);
	console.log(`the page's own work is its script and the style and layout of the change; the rest is frames:`);
	for (const [name, values] of Object.entries(figures)) console.log(`  ${name.padEnd(42)} ${summary(values)}`);
} finally {
	if (browser) await closeProgram(browser);
	await driver.stop();
	removeTree(tree);
}
