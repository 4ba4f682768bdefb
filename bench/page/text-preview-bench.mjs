// Page benchmark of text previews of hostile files, in the program's real window: each file is
// previewed in a program of its own. The text is laid out by the preview's own page, in a web
// view and process of its own over the page's dialog. Printed are the longest time the page did
// not answer and the longest the preview's page did not (each from a timer of its own, the
// preview's set as soon as its page is reached, and from WebDriver calls made to each in turn),
// the time until the preview showed the whole head and had laid out its end, and whether the
// page's process and the preview's lived through it. Figures only; nothing is asserted.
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
import { inPreview } from '../../tests/e2e/lib/preview-view.mjs';
import { isRunning, previewProcessPid, programPid, webProcessPid } from '../../tests/e2e/lib/processes.mjs';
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

/**
 * Runs in a page: a timer every 10 ms that keeps the longest gap between its ticks, and when it
 * ended; set once, or anew when `fresh`.
 */
function installStallProbe(fresh) {
	if (window.__stallProbe && !fresh) return;
	const probe = { longest: 0, endedAt: 0, last: performance.now() };
	setInterval(() => {
		const now = performance.now();
		if (now - probe.last > probe.longest) Object.assign(probe, { longest: now - probe.last, endedAt: Date.now() });
		probe.last = now;
	}, 10);
	window.__stallProbe = probe;
}

/** Runs in the preview's page: the text it shows, or null while it shows none. */
function shownText() {
	return document.querySelector('pre')?.textContent ?? null;
}

/** Runs in the preview's page: scrolls the text to its end and answers once that end has been painted. */
function scrollToEnd(done) {
	const pre = document.querySelector('pre');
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

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** The line the page's dialog shows in place of a preview the shell stopped, or null. */
function stoppedLine(browser) {
	return browser.execute(() => {
		const text = document.querySelector('[role="dialog"] header')?.nextElementSibling?.textContent.trim() ?? '';
		return text.startsWith('This preview was stopped') ? text : null;
	});
}

/**
 * Previews the file at `path` once and resolves with the figures, or with why there are none.
 * One WebDriver session has one window at a time: the page and the preview's page are called in
 * turn, every 20 ms, each call timed on its own.
 */
async function previewOnce(browser, path) {
	await results.clickRow(browser, path, 'right');
	const pagePid = webProcessPid();
	let previewPid = null;
	await browser.execute(installStallProbe, true);
	const start = Date.now();
	const lived = () => ({ page: isRunning(pagePid), preview: previewPid === null ? null : isRunning(previewPid) });
	const calls = { page: 0, preview: 0 };
	// The driver holds a call to a view until its document has loaded: the preview's calls are
	// timed from its first answer on.
	let previewLoaded = false;
	const timed = async (which, call) => {
		const at = Date.now();
		const counts = which === 'page' || previewLoaded;
		try {
			return await call();
		} finally {
			if (counts) calls[which] = Math.max(calls[which], Date.now() - at);
		}
	};
	try {
		await results.chooseMenuItem(browser, 'Preview');
		for (;;) {
			if (Date.now() - start > LIMIT_MS) throw new Error(`nothing shown in ${LIMIT_MS / 1000} s`);
			await timed('page', () => browser.execute(() => 0));
			const stopped = await stoppedLine(browser);
			if (stopped) throw new Error(stopped);
			const shows = await timed('preview', () =>
				inPreview(browser, async () => {
					// The preview's timer is set as soon as its document has loaded.
					const state = await browser.execute(() => ({ loaded: document.readyState === 'complete', shows: document.querySelector('pre') !== null }));
					if (state.loaded) await browser.execute(installStallProbe);
					previewLoaded ||= state.loaded;
					return state.shows;
				})
			);
			previewPid ??= previewProcessPid();
			if (shows) break;
			await pause(20);
		}
		const shownAt = Date.now() - start;
		await inPreview(browser, () => browser.executeAsync(scrollToEnd));
		const endAt = Date.now() - start;
		// A second more, so a stall the end brought on is counted.
		for (const until = Date.now() + 1000; Date.now() < until; await pause(20)) {
			await timed('page', () => browser.execute(() => 0));
			await timed('preview', () => inPreview(browser, () => browser.execute(() => 0)));
		}
		const pageProbe = await browser.execute(() => window.__stallProbe);
		const preview = await inPreview(browser, () => browser.execute(() => window.__stallProbe));
		const shown = await inPreview(browser, () => browser.execute(shownText));
		// Before the close, which ends the preview's process.
		const lives = lived();
		await browser.keys('Escape');
		return {
			shown,
			shownAt,
			endAt,
			page: { stall: pageProbe.longest, stallEndedAt: pageProbe.endedAt - start, call: calls.page },
			preview: { stall: preview.longest, stallEndedAt: preview.endedAt - start, call: calls.preview },
			lived: lives
		};
	} catch (error) {
		return { failed: String(error.message ?? error).split('\n')[0], elapsed: Date.now() - start, lived: lived() };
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

/** Whether the page's process and the preview's lived through the preview. */
function describeLives({ page, preview }) {
	const previewLine = preview === null ? 'no preview process seen' : preview ? 'the preview process lived' : 'the preview process died';
	return `${page ? 'the page process lived' : 'the page process died'}, ${previewLine}`;
}

/** One line of figures for one preview of `text`. */
function describeRound(figures, text) {
	if (figures.failed) return `${figures.failed}; ${describeLives(figures.lived)}`;
	// What a preview reads: 256 KiB, less a character cut in two at its end.
	const head = new TextDecoder().decode(Buffer.from(text).subarray(0, 256 * 1024), { stream: true });
	const { shown, page, preview } = figures;
	const stall = (which, name) =>
		`${name}: longest stall ${which.stall.toFixed(0)} ms (its timer, ended ${which.stallEndedAt} ms after the choice), ${which.call} ms (WebDriver call)`;
	return [
		stall(page, 'page'),
		stall(preview, 'preview'),
		`shown after ${figures.shownAt} ms, end laid out after ${figures.endAt} ms`,
		`${shown.length} of ${text.length} characters shown${shown === head ? ', the whole head exactly' : ''}`,
		describeLives(figures.lived)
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
