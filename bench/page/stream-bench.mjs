// Page benchmark: one streaming search over a generated tree with more matches than the result
// cap, in the program's real window, once in the tree layout and once in the group layout (which
// draws a row per match). Prints frame gaps, first-match and completion latencies and the web
// process's resident memory. Figures only; nothing is asserted.
// Run through bench/page/run.sh, which builds the test executable and provides the display.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { memoryOf, ownProcesses } from '../../tests/e2e/lib/processes.mjs';
import { makeTree, removeTree } from '../../tests/e2e/lib/tree.mjs';
import { installProbe, readProbe } from './in-page-probe.mjs';

const MARKER = 'kbm-';
// 12,000 matches (over the 10,000 cap) spread thinly over 1,000 folders among 60,000 other
// files, so the run streams for a while instead of arriving in one burst.
const FOLDERS_TOP = 40;
const FOLDERS_EACH = 25;
const MATCHES_PER_FOLDER = 12;
const OTHERS_PER_FOLDER = 60;

const answers = mkdtempSync(join(tmpdir(), 'kelvo-bench-answers-'));
const answerFile = join(answers, 'answer.json');
// Read by the test executable when a file dialog opens; must be set before it starts.
process.env.KELVO_E2E_DIALOG_ANSWERS = answerFile;
const { startDriver, waitForShell, closeProgram } = await import('../../tests/e2e/lib/driver.mjs');

function generatedFiles() {
	const files = {};
	for (let a = 0; a < FOLDERS_TOP; a += 1) {
		for (let b = 0; b < FOLDERS_EACH; b += 1) {
			const folder = `d${a}/e${b}`;
			for (let i = 0; i < MATCHES_PER_FOLDER; i += 1) files[`${folder}/${MARKER}${i}.txt`] = '';
			for (let i = 0; i < OTHERS_PER_FOLDER; i += 1) files[`${folder}/other-${i}.dat`] = '';
		}
	}
	return files;
}

function xpathButton(name) {
	return `//button[normalize-space(.)="${name}" or @aria-label="${name}"]`;
}

async function click(browser, name) {
	const element = browser.$(xpathButton(name));
	await element.waitForClickable({ timeout: 20_000 });
	await element.click();
}

/** The program's web content processes and their resident memory. */
function webProcessRss() {
	return ownProcesses('WebKitWebProces').map((pid) => ({ pid, rssMiB: memoryOf(pid)?.rssMiB ?? 0 }));
}

async function prepare(browser, layout, root) {
	await browser.execute((mode) => localStorage.setItem('kelvo-search-layout-mode', mode), layout);
	await browser.refresh();
	await waitForShell(browser);
	const query = browser.$('#query-input');
	await query.waitForDisplayed({ timeout: 20_000 });
	await query.setValue('kbm');
	await click(browser, 'Folder');
	writeFileSync(answerFile, JSON.stringify([root]));
	await click(browser, 'Browse for folders');
	await browser.waitUntil(
		() => browser.execute((r) => document.body.textContent.includes(r), root),
		{ timeout: 20_000, timeoutMsg: 'the picked folder did not show' }
	);
}

async function runOnce(browser, layout, root) {
	await prepare(browser, layout, root);
	const before = webProcessRss();
	await browser.execute(installProbe, MARKER);
	await new Promise((resolve) => setTimeout(resolve, 300));
	await click(browser, 'Search');
	const t = await browser.waitUntil(() => browser.execute(readProbe), {
		timeout: 120_000,
		interval: 100,
		timeoutMsg: 'the run did not end'
	});
	const results = await browser.execute(
		() => document.querySelector('[aria-label="Search status"] p')?.textContent.trim()
	);
	await new Promise((resolve) => setTimeout(resolve, 500));
	const after = webProcessRss();

	// From the first message of the run (the press itself goes through the automation, which
	// holds frames back on its own) to the first frame after the end is shown.
	const start = t.channelMessages[0]?.at ?? t.frames[0];
	let longestGap = 0;
	let framesInRun = 0;
	for (let i = 1; i < t.frames.length; i += 1) {
		if (t.frames[i] < start) continue;
		framesInRun += 1;
		longestGap = Math.max(longestGap, t.frames[i] - Math.max(start, t.frames[i - 1]));
		if (t.frames[i] > t.endShown) break;
	}
	const since = (a, b) => (a === null || b === null ? null : a - b);
	const figures = {
		longestFrameGap: longestGap,
		firstMatchToBatch: since(t.firstMatchBatch, t.firstMatchMessage),
		firstMatchToStatusCount: since(t.firstResultsInStatus, t.firstMatchMessage),
		firstMatchToRow: since(t.firstMatchRow, t.firstMatchMessage),
		completedToEndShown: since(t.endShown, t.completedMessage),
		webProcessMiB: after.reduce((sum, p) => sum + p.rssMiB, 0) || null
	};
	console.log(`\n[${layout} layout] ${results}; worker used: ${t.workerUsed}; ${framesInRun} frames in ${ms(t.endShown - start)} from the first message to the end shown`);
	if (process.env.KELVO_BENCH_VERBOSE) {
		for (const b of t.batches) {
			console.log(`  worker ${b.type} at ${ms(b.at - start)}: ${b.entries} entries, handler ${ms(b.handlerMs)}, page updated after ${ms(b.untilTaskMs)}, next frame after ${ms(b.untilFrameMs)}`);
		}
		const messages = t.channelMessages;
		const entries = messages.reduce((sum, m) => sum + m.entries, 0);
		console.log(`  channel messages: ${messages.length} (${entries} entries) until ${ms(messages.at(-1)?.at - start)}`);
		console.log(`  web process before the run: ${before.map((p) => p.rssMiB.toFixed(0)).join(', ')} MiB`);
	}
	for (const [name, value] of Object.entries(figures)) console.log(`  ${name.padEnd(26)} ${name === 'webProcessMiB' ? mib(value) : ms(value)}`);
	return figures;
}

function ms(value) {
	return value === null || value === undefined ? 'n/a' : `${value.toFixed(1)} ms`;
}

function mib(value) {
	return value === null ? 'not found' : `${value.toFixed(0)} MiB`;
}

function median(values) {
	const known = values.filter((v) => v !== null).sort((a, b) => a - b);
	return known.length === 0 ? null : known[Math.floor(known.length / 2)];
}

const TARGETS = {
	longestFrameGap: '< 50 ms',
	firstMatchToBatch: "the worker's 50 ms interval",
	firstMatchToStatusCount: '< 50 ms',
	firstMatchToRow: '< 50 ms (match rows show in the group layout; the tree keeps deeper folders closed)',
	completedToEndShown: '< 100 ms',
	webProcessMiB: 'with 10,000 results'
};
const REPEATS = Number(process.env.KELVO_BENCH_REPEATS ?? 3);

const root = makeTree(generatedFiles());
const driver = await startDriver();
let browser;
try {
	browser = await driver.open();
	console.log(`tree: ${root}, ${FOLDERS_TOP * FOLDERS_EACH} folders, ${FOLDERS_TOP * FOLDERS_EACH * MATCHES_PER_FOLDER} matches`);
	const runs = { default: [], group: [] };
	for (let i = 0; i < REPEATS; i += 1) {
		for (const layout of Object.keys(runs)) runs[layout].push(await runOnce(browser, layout, root));
	}
	console.log(`\nmedians over ${REPEATS} runs (machine load ${readFileSync('/proc/loadavg', 'utf8').split(' ')[0]}):`);
	for (const [layout, list] of Object.entries(runs)) {
		console.log(`[${layout} layout]`);
		for (const [name, target] of Object.entries(TARGETS)) {
			const value = median(list.map((figures) => figures[name]));
			console.log(`  ${name.padEnd(26)} ${(name === 'webProcessMiB' ? mib(value) : ms(value)).padEnd(12)} ${target}`);
		}
	}
} finally {
	if (browser) await closeProgram(browser);
	await driver.stop();
	removeTree(root);
	rmSync(answers, { recursive: true, force: true });
}
