// Page benchmark: a search of a folder that holds one chain of nested folders, as deep as asked,
// in the program's real window. For each depth it prints the time from the press of Search to the
// end shown, the resident memory of the program and of its web content processes (at their peak
// and a few seconds after the end), and the longest time the page did not answer: the longest gap
// between the ticks of a timer inside the page, the longest time a key pressed on the display took
// to reach the page, and the longest WebDriver call made meanwhile. Figures only; nothing is
// asserted.
//
// Each depth runs in a fresh program. A run is stopped once a process passes 4 GiB or after 5
// minutes, and then reports how far it got; run it under `flock /tmp/kelvo-bomb.lock` on a shared
// machine. The chain costs no more than its folders to make and to remove, at any depth.
//
// Run through `bench/page/run.sh deep-chain-bench.mjs`, or against any test executable:
//   KELVO_E2E_PROGRAM=/abs/kelvo-search-automation tests/e2e/on-display.sh \
//     node ../../bench/page/deep-chain-bench.mjs
// KELVO_BENCH_DEPTHS ("10000 30000"), KELVO_BENCH_MODE (streaming, batch or intent),
// KELVO_BENCH_LAYOUT (default, focus or group) and KELVO_BENCH_NEEDLE_EVERY (a file to find every
// 1,000 levels) choose the runs; KELVO_BENCH_VERBOSE adds the memory over time and what the page
// was sent and did.
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import '../../tests/e2e/lib/dialog-answers.mjs';
import { closeProgram, startDriver } from '../../tests/e2e/lib/driver.mjs';
import { makeDeepTree, removeDeepTree } from '../../tests/e2e/lib/large-tree.mjs';
import { memoryOf, ownProcesses } from '../../tests/e2e/lib/processes.mjs';
import * as results from '../../tests/e2e/lib/results-page.mjs';
import * as page from '../../tests/e2e/lib/search-page.mjs';

const DEPTHS = (process.env.KELVO_BENCH_DEPTHS ?? '10000 30000').split(/\s+/).filter(Boolean).map(Number);
const MODE = process.env.KELVO_BENCH_MODE ?? 'streaming';
const LAYOUT = process.env.KELVO_BENCH_LAYOUT ?? 'default';
// A file to find every so many levels.
const NEEDLE_EVERY = Number(process.env.KELVO_BENCH_NEEDLE_EVERY ?? 1000);
const MEMORY_CEILING_MIB = 4 * 1024;
const TIME_CEILING_MS = 5 * 60 * 1000;
const SETTLE_MS = 5000;
const SAMPLE_MS = 250;
const KEY_EVERY_MS = 300;
const IDLE_KEYS_MS = 3000;
const run = promisify(execFile);

function loadAverage() {
	return readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
}

function programPids() {
	return ownProcesses('kelvo-search');
}

/** Resident memory now, in MiB: the program's and its web content processes' together. */
function residentNow() {
	const sum = (pids) => pids.reduce((total, pid) => total + (memoryOf(pid)?.rssMiB ?? 0), 0);
	return { program: sum(programPids()), web: sum(ownProcesses('WebKitWebProces')) };
}

/**
 * Runs inside the page: a timer ticking every 20 ms, the press of Search and the end shown, and
 * (through the Worker prototype, which the page's progress worker shares) the channel messages
 * the page passes on and the time its handler of the worker's batches takes.
 */
function installProbe() {
	const TICK = 20;
	const t = {
		pressedAt: null,
		endAt: null,
		lastTick: performance.now(),
		longestTickGap: 0,
		busyMs: 0,
		messages: 0,
		messageChars: 0,
		batches: 0,
		batchHandlerMs: 0,
		// Wall-clock times at which the page saw a key pressed, to set against when it was sent.
		keysSeen: []
	};
	window.__deepBench = t;
	window.addEventListener(
		'keydown',
		(event) => {
			if (event.key === 'Shift') t.keysSeen.push(performance.timeOrigin + performance.now());
		},
		true
	);
	setInterval(() => {
		const now = performance.now();
		if (t.pressedAt !== null && t.endAt === null) {
			t.longestTickGap = Math.max(t.longestTickGap, now - t.lastTick);
			t.busyMs += Math.max(0, now - t.lastTick - TICK);
		}
		t.lastTick = now;
	}, TICK);
	const post = Worker.prototype.postMessage;
	Worker.prototype.postMessage = function (message, ...rest) {
		if (message?.type === 'progress') {
			t.messages += 1;
			const data = message.payload ?? {};
			for (const list of [data.startedFolders ?? [], data.finishedFolders ?? []]) {
				for (const path of list) t.messageChars += path.length;
			}
		}
		if (!this.__deepWrapped && typeof this.onmessage === 'function') {
			const inner = this.onmessage;
			this.onmessage = (event) => {
				const at = performance.now();
				inner.call(this, event);
				t.batches += 1;
				t.batchHandlerMs += performance.now() - at;
			};
			this.__deepWrapped = true;
		}
		return post.call(this, message, ...rest);
	};
	const panel = document.querySelector('aside[aria-label="Search Builder"]');
	panel.addEventListener(
		'click',
		(event) => {
			if (t.pressedAt === null && event.target.closest('button')?.textContent.trim() === 'Search') {
				t.pressedAt = performance.now();
			}
		},
		true
	);
	const observer = new MutationObserver(() => {
		if (t.pressedAt === null || t.endAt !== null) return;
		const primary = panel.querySelector('button')?.textContent.trim();
		const headline = document.querySelector('[aria-label="Search status"] p')?.textContent.trim() ?? '';
		if (primary === 'Search' && /^\d+ results?$/.test(headline)) {
			t.endAt = performance.now();
			t.headline = headline;
			observer.disconnect();
		}
	});
	observer.observe(document.body, { subtree: true, childList: true, characterData: true });
}

function readProbe() {
	const t = window.__deepBench;
	return t.endAt === null ? null : { ...t, ms: t.endAt - t.pressedAt };
}

const LAYOUT_LABELS = { default: 'Default', focus: 'Focus', group: 'Group' };

async function prepare(browser, root) {
	// Chosen as a user does: a reload of the page leaves WebDriver's later calls slow to answer.
	await page.waitForSearchApp(browser);
	await results.chooseLayout(browser, LAYOUT_LABELS[LAYOUT]);
	await page.setSearchMode(browser, MODE);
	await page.typeName(browser, 'needle');
	await page.chooseFolderScope(browser, [root]);
	await browser.execute(installProbe);
}

/** Waits for the end, sampling memory; answers what it saw, or how far it got before a ceiling. */
async function watchRun(browser, startedAt) {
	const peak = { program: 0, web: 0 };
	let stopped = null;
	let onStopped;
	// Settles when a ceiling is passed: a call the page never answers must not outlast them.
	const ceiling = new Promise((resolve) => (onStopped = resolve));
	const timeline = [];
	const sampler = setInterval(() => {
		const now = residentNow();
		if (process.env.KELVO_BENCH_VERBOSE) timeline.push({ at: Date.now() - startedAt, ...now });
		peak.program = Math.max(peak.program, now.program);
		peak.web = Math.max(peak.web, now.web);
		const elapsed = Date.now() - startedAt;
		if (stopped === null && (now.program > MEMORY_CEILING_MIB || now.web > MEMORY_CEILING_MIB || elapsed > TIME_CEILING_MS)) {
			stopped = { elapsed, program: now.program, web: now.web };
			onStopped(null);
		}
	}, SAMPLE_MS);
	let longestCall = 0;
	let longestCallAt = 0;
	let end = null;
	const keys = pressKeys();
	try {
		while (end === null && stopped === null) {
			const before = Date.now();
			end = await Promise.race([browser.execute(readProbe).catch(() => null), ceiling]);
			if (Date.now() - before > longestCall) {
				longestCall = Date.now() - before;
				longestCallAt = before - startedAt;
			}
			if (end === null) await sleep(200);
		}
	} finally {
		clearInterval(sampler);
	}
	const keysSent = await keys.stop();
	if (end) {
		end.longestKeyDelay = longestKeyDelay(keysSent, end.keysSeen);
		end.keysSent = keysSent.length;
		if (process.env.KELVO_BENCH_VERBOSE) {
			keysSent.forEach((at, i) => {
				const delay = (end.keysSeen[i] ?? Date.now()) - at;
				if (delay > 500) console.log(`    a key pressed ${seconds(at - startedAt)} after Search reached the page ${seconds(delay)} later`);
			});
		}
	}
	if (process.env.KELVO_BENCH_VERBOSE) console.log(`    longest WebDriver call began ${seconds(longestCallAt)} after the press`);
	for (let i = 0; i < timeline.length; i += 20) {
		const { at, program, web } = timeline[i];
		console.log(`    at ${seconds(at)}: program ${mib(program)}, web ${mib(web)}`);
	}
	return { end, stopped, peak, longestCall };
}

/**
 * Presses a key on the display every so often, which the page's listener notes when it runs;
 * `stop` ends the presses and gives the times at which each was sent.
 */
function pressKeys() {
	const sent = [];
	let pressing = true;
	const presser = (async () => {
		while (pressing) {
			sent.push(Date.now());
			await run('xdotool', ['key', 'shift']).catch(() => sent.pop());
			await sleep(KEY_EVERY_MS);
		}
	})();
	return {
		async stop() {
			pressing = false;
			await presser;
			return sent;
		}
	};
}

/**
 * The longest time a key took to reach the idle page, pressed for a few seconds before the search:
 * what the display and the clocks of the two processes add to every figure of the run.
 */
async function idleKeyDelay(browser) {
	const keys = pressKeys();
	await sleep(IDLE_KEYS_MS);
	const sent = await keys.stop();
	await browser.waitUntil(
		async () => (await browser.execute(() => window.__deepBench.keysSeen.length)) >= sent.length,
		{ timeout: 10_000, timeoutMsg: 'the idle page did not see every key' }
	);
	const seen = await browser.execute(() => window.__deepBench.keysSeen.splice(0));
	return longestKeyDelay(sent, seen);
}

/**
 * The longest time from a key's sending to the page's seeing it, keys paired in order; a key the
 * page had not seen by the end counts until the end.
 */
function longestKeyDelay(sent, seen) {
	let longest = 0;
	sent.forEach((at, i) => {
		longest = Math.max(longest, (seen[i] ?? Date.now()) - at);
	});
	return longest;
}

function mib(value) {
	return `${(value ?? 0).toFixed(0)} MiB`;
}

function seconds(ms) {
	return `${(ms / 1000).toFixed(1)} s`;
}

async function runDepth(driver, depth) {
	const made = Date.now();
	const deep = makeDeepTree({ chains: 1, depth, needleEvery: NEEDLE_EVERY });
	console.log(`\n${depth} levels (${deep.needles} files to find), made in ${seconds(Date.now() - made)}; mode ${MODE}, layout ${LAYOUT}`);
	const browser = await driver.open();
	let killed = false;
	try {
		await prepare(browser, deep.root);
		const idleKeys = await idleKeyDelay(browser);
		const before = residentNow();
		console.log(`  before the search: program ${mib(before.program)}, web ${mib(before.web)}, key press to page ${seconds(idleKeys)}; load ${loadAverage()}`);
		const startedAt = Date.now();
		await page.click(browser, 'Search');
		const { end, stopped, peak, longestCall } = await watchRun(browser, startedAt);
		if (stopped) {
			const which = stopped.program >= stopped.web ? `program ${mib(stopped.program)}` : `web ${mib(stopped.web)}`;
			console.log(`  reached ${which} in ${seconds(stopped.elapsed)}, stopped there (peaks: program ${mib(peak.program)}, web ${mib(peak.web)}; longest WebDriver call ${seconds(longestCall)}; load ${loadAverage()})`);
			for (const pid of programPids()) process.kill(pid, 'SIGKILL');
			killed = true;
			return;
		}
		await sleep(SETTLE_MS);
		const after = residentNow();
		const programPeak = Math.max(peak.program, ...programPids().map((pid) => memoryOf(pid)?.peakMiB ?? 0));
		console.log(`  ${end.headline}, press to end shown: ${seconds(end.ms)}`);
		console.log(`  program: peak ${mib(programPeak)}, ${SETTLE_MS / 1000} s after the end ${mib(after.program)}`);
		console.log(`  web processes: peak ${mib(peak.web)} (sampled), ${SETTLE_MS / 1000} s after the end ${mib(after.web)}`);
		console.log(`  longest without answer: page timer ${seconds(end.longestTickGap)}, key press to page ${seconds(end.longestKeyDelay)}, WebDriver call ${seconds(longestCall)}`);
		if (process.env.KELVO_BENCH_VERBOSE) {
			console.log(`  keys pressed ${end.keysSent}, seen by the page ${end.keysSeen.length}`);
			console.log(`  page busy ${seconds(end.busyMs)}; ${end.messages} progress messages, ${(end.messageChars / 1e6).toFixed(0)} MB of folder paths; ${end.batches} worker batches handled in ${seconds(end.batchHandlerMs)}`);
		}
		console.log(`  load average ${loadAverage()}`);
	} finally {
		if (!killed) await closeProgram(browser);
		removeDeepTree(deep.root);
	}
}

const driver = await startDriver();
try {
	for (const depth of DEPTHS) await runDepth(driver, depth);
} finally {
	await driver.stop();
}
