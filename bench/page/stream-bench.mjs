// Page benchmark: one streaming search over a generated tree with more matches than the result
// cap, in the program's real window, once in the tree layout and once in the group layout (which
// draws a row per match). Prints frame gaps, first-match and completion latencies and the web
// process's resident memory. Figures only; nothing is asserted.
// Run through bench/page/run.sh, which builds the test executable and provides the display.
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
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

/** The program's web content processes: descendants of this process named WebKitWebProcess. */
function webProcessRss() {
	const parents = new Map();
	const names = new Map();
	for (const entry of readdirSync('/proc')) {
		if (!/^\d+$/.test(entry)) continue;
		try {
			const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
			const close = stat.lastIndexOf(')');
			names.set(Number(entry), stat.slice(stat.indexOf('(') + 1, close));
			parents.set(Number(entry), Number(stat.slice(close + 2).split(' ')[1]));
		} catch {
			// gone
		}
	}
	const isMine = (pid) => {
		for (let p = pid; p > 1; p = parents.get(p) ?? 0) if (p === process.pid) return true;
		return false;
	};
	const found = [];
	for (const [pid, name] of names) {
		if (!name.startsWith('WebKitWebProces') || !isMine(pid)) continue;
		const status = readFileSync(`/proc/${pid}/status`, 'utf8');
		const rss = Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0);
		found.push({ pid, rssMiB: rss / 1024 });
	}
	return found;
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
	const ms = (value) => (value === null || value === undefined ? 'n/a' : `${value.toFixed(1)} ms`);
	const since = (a, b) => (a === null || b === null ? null : a - b);
	const mib = (list) => list.map((p) => `${p.rssMiB.toFixed(0)} MiB`).join(', ') || 'not found';
	console.log(`\n[${layout} layout] ${results}; ${t.batches.length} worker messages; worker used: ${t.workerUsed}`);
	console.log(`  run length (first message to end shown)        ${ms(t.endShown - start)}`);
	console.log(`  longest gap between animation frames         ${ms(longestGap)}   (target < 50 ms)`);
	console.log(`  first match message -> first match batch     ${ms(since(t.firstMatchBatch, t.firstMatchMessage))}   (the worker's 50 ms interval)`);
	console.log(`  first match message -> count in status bar   ${ms(since(t.firstResultsInStatus, t.firstMatchMessage))}   (target < 50 ms)`);
	console.log(`  first match message -> first match row       ${ms(since(t.firstMatchRow, t.firstMatchMessage))}   (rows of matches show in the group layout; the tree keeps folders closed)`);
	console.log(`  first match batch   -> first match row       ${ms(since(t.firstMatchRow, t.firstMatchBatch))}`);
	console.log(`  "completed" message -> end shown             ${ms(since(t.endShown, t.completedMessage))}   (target < 100 ms)`);
	for (const b of t.batches) {
		console.log(`  worker ${b.type} at ${ms(b.at - start)}: ${b.entries} entries, handler ${ms(b.handlerMs)}, page updated after ${ms(b.untilTaskMs)}, next frame after ${ms(b.untilFrameMs)}`);
	}
	const messages = t.channelMessages;
	if (messages.length > 0) {
		const entries = messages.reduce((sum, m) => sum + m.entries, 0);
		console.log(`  channel messages: ${messages.length} (${entries} entries) from ${ms(messages[0].at - start)} to ${ms(messages.at(-1).at - start)}`);
	}
	console.log(`  animation frames during the run              ${framesInRun}`);
	console.log(`  web process resident memory                  before ${mib(before)}, with results ${mib(after)}`);
}

const root = makeTree(generatedFiles());
const driver = await startDriver();
let browser;
try {
	browser = await driver.open();
	console.log(`tree: ${root}, ${FOLDERS_TOP * FOLDERS_EACH} folders, ${FOLDERS_TOP * FOLDERS_EACH * MATCHES_PER_FOLDER} matches`);
	for (const layout of ['default', 'group']) await runOnce(browser, layout, root);
} finally {
	if (browser) await closeProgram(browser);
	await driver.stop();
	removeTree(root);
	rmSync(answers, { recursive: true, force: true });
}
