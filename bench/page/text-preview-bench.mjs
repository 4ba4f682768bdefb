// Page benchmark of text previews of hostile files, in the program's real window: each file is
// previewed in a program of its own, and printed are the longest time the page did not answer
// (from a timer of the page, and from WebDriver calls made in a loop), the time until the preview
// showed the whole head and had laid out its end, and whether the page's process lived through it.
// Figures only; nothing is asserted.
//
// Run through `bench/page/run.sh text-preview-bench.mjs`, which builds the test executable and
// provides the display. These files are made to freeze or crash the page: run it while no other
// such measurement runs (e.g. under `flock /tmp/kelvo-bomb.lock`). KELVO_BENCH_FILES picks files
// by name (comma-separated; all by default); a file that holds the page longer than
// KELVO_BENCH_LIMIT_S seconds (170) ends its program, reported as more than that.
import { readFileSync, realpathSync } from 'node:fs';
import { join } from 'node:path';
import '../../tests/e2e/lib/dialog-answers.mjs';
import { closeProgram, startDriver } from '../../tests/e2e/lib/driver.mjs';
import { isRunning, ownProcesses, programPid } from '../../tests/e2e/lib/processes.mjs';
import { makeTree, removeTree } from '../../tests/e2e/lib/tree.mjs';
import * as results from '../../tests/e2e/lib/results-page.mjs';
import * as page from '../../tests/e2e/lib/search-page.mjs';

const MARKER = 'ktpb-';
const LIMIT_MS = Number(process.env.KELVO_BENCH_LIMIT_S ?? 170) * 1000;

/** Text of `bytes` UTF-8 bytes at most: `unit` repeated. */
const repeatTo = (unit, bytes) => unit.repeat(Math.floor(bytes / Buffer.byteLength(unit)));

const FILES = {
	// One line of Hebrew and Latin letters in turn, with no space.
	'bidi-24k': repeatTo('\u05d0a', 24 * 1024),
	'bidi-48k': repeatTo('\u05d0a', 48 * 1024),
	// Likewise inside embeddings of either direction, past the 256 KiB a preview reads.
	'embed-264k': repeatTo('\u202b\u05d0\u202aa\u202c\u202c', 264 * 1000),
	// One letter and 70,000 combining marks.
	'marks-140k': `a${'\u0301'.repeat(70_000)}`,
	// The same length of ordinary prose on one line, for comparison.
	'prose-264k': repeatTo('The quick brown fox jumps over the lazy dog. ', 264 * 1000)
};

/** Runs in the page: a timer every 10 ms that keeps the longest gap between its ticks, and when it ended. */
function installStallProbe() {
	const probe = { longest: 0, endedAt: 0, last: performance.now() };
	setInterval(() => {
		const now = performance.now();
		if (now - probe.last > probe.longest) Object.assign(probe, { longest: now - probe.last, endedAt: Date.now() });
		probe.last = now;
	}, 10);
	window.__stallProbe = probe;
}

/** Runs in the page: the text the preview shows, or null while it shows none. */
function shownText() {
	return document.querySelector('[role="dialog"] pre')?.textContent ?? null;
}

/** Runs in the page: scrolls the preview to its end and answers once that end has been painted. */
function scrollToEnd(done) {
	const pre = document.querySelector('[role="dialog"] pre');
	const settle = (rounds) => {
		pre.scrollTop = pre.scrollHeight;
		// Boxes laid out on the way change the height: go on until it holds.
		const height = pre.scrollHeight;
		requestAnimationFrame(() =>
			requestAnimationFrame(() => (rounds > 0 && pre.scrollHeight !== height ? settle(rounds - 1) : done(pre.scrollHeight)))
		);
	};
	settle(20);
}

/** Calls `action` and meanwhile times WebDriver calls in a loop: the longest one, in ms. */
async function longestCallDuring(browser, action) {
	let longest = 0;
	let running = true;
	const loop = (async () => {
		while (running) {
			const start = Date.now();
			await browser.execute(() => 0).catch(() => undefined);
			longest = Math.max(longest, Date.now() - start);
			await new Promise((resolve) => setTimeout(resolve, 20));
		}
	})();
	try {
		return { value: await action(), longest };
	} finally {
		running = false;
		await loop;
	}
}

/**
 * Previews the file at `path` once (its row's menu already open) and resolves with the figures,
 * or with why there are none.
 */
async function previewOnce(browser, path) {
	await results.clickRow(browser, path, 'right');
	const webBefore = ownProcesses('WebKitWebProces');
	await browser.execute(installStallProbe);
	const start = Date.now();
	const crashed = () => webBefore.some((web) => !isRunning(web));
	try {
		const { value, longest } = await longestCallDuring(browser, async () => {
			await results.chooseMenuItem(browser, 'Preview');
			await browser.waitUntil(() => browser.execute(() => document.querySelector('[role="dialog"] pre') !== null), {
				timeout: LIMIT_MS,
				interval: 50
			});
			const shownAt = Date.now() - start;
			await browser.executeAsync(scrollToEnd);
			const endAt = Date.now() - start;
			// A second more, so a stall the end brought on is counted.
			await new Promise((resolve) => setTimeout(resolve, 1000));
			const { longest: stall, endedAt } = await browser.execute(() => window.__stallProbe);
			return { shown: await browser.execute(shownText), shownAt, endAt, stall, stallEndedAt: endedAt - start };
		});
		await browser.keys('Escape');
		return { ...value, longestCall: longest, crashed: crashed() };
	} catch (error) {
		return { failed: String(error.message ?? error).split('\n')[0], elapsed: Date.now() - start, crashed: crashed() };
	}
}

/**
 * Previews `name` twice in a program of its own: the first time also loads what the page needs
 * for the file's scripts (fonts among them). Resolves with the figures of each time.
 */
async function measureFile(root, name) {
	const driver = await startDriver();
	let browser;
	let pid;
	let killed = false;
	const deadline = setTimeout(() => {
		killed = true;
		if (pid) process.kill(pid, 'SIGKILL');
	}, LIMIT_MS);
	try {
		browser = await driver.open();
		pid = programPid();
		await results.searchFolderByName(browser, MARKER, root);
		await page.openFolderRowsDownTo(browser, root);
		const rounds = [];
		for (let round = 0; round < 2; round += 1) {
			const figures = await previewOnce(browser, `${root}/${MARKER}${name}.txt`);
			if (killed) figures.failed = `more than ${(figures.elapsed / 1000).toFixed(0)} s, stopped there`;
			rounds.push(figures);
			if (figures.failed) break;
		}
		return rounds;
	} finally {
		clearTimeout(deadline);
		if (browser && !killed) await closeProgram(browser).catch(() => undefined);
		if (pid && isRunning(pid)) process.kill(pid, 'SIGKILL');
		await driver.stop();
	}
}

/** One line of figures for one preview of `text`. */
function describeRound(figures, text) {
	if (figures.failed) return `${figures.failed}${figures.crashed ? '; the page process died' : ''}`;
	// What a preview reads: 256 KiB, less a character cut in two at its end.
	const head = new TextDecoder().decode(Buffer.from(text).subarray(0, 256 * 1024), { stream: true });
	const { shown } = figures;
	return [
		`longest stall ${figures.stall.toFixed(0)} ms (page timer, ended ${figures.stallEndedAt} ms after the choice), ${figures.longestCall} ms (WebDriver call)`,
		`shown after ${figures.shownAt} ms, end laid out after ${figures.endAt} ms`,
		`${shown.length} of ${text.length} characters shown${shown === head ? ', the whole head exactly' : ''}`,
		figures.crashed ? 'the page process died' : 'the page process lived'
	].join('; ');
}

const loadAverage = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const wanted = process.env.KELVO_BENCH_FILES?.split(',') ?? Object.keys(FILES);
const files = {};
for (const name of wanted) files[`${MARKER}${name}.txt`] = FILES[name];
const tree = makeTree(files);
try {
	const root = realpathSync(tree);
	for (const name of wanted) {
		const loadBefore = loadAverage();
		const rounds = await measureFile(root, name);
		console.log(`${name} (${Buffer.byteLength(FILES[name])} bytes), load ${loadBefore} → ${loadAverage()}:`);
		rounds.forEach((figures, round) => console.log(`  ${round === 0 ? 'first' : 'again'}: ${describeRound(figures, FILES[name])}`));
	}
} finally {
	removeTree(tree);
}
