// What previews of files built to take a preview down cost the window, through the real previews
// (the files of tests/e2e/lib/hostile-previews.mjs: pictures, videos, a text and PDF pages, and an
// ordinary preview whose page then takes memory without end). For each, while it is watched for
// up to 20 s (or until it shows, is refused or is stopped): the longest the page left a call
// unanswered, the peak growth of the page's process, of the preview's own process and of all the
// program's processes together, and what the preview settled as; then how long Escape took to
// close it, and the processor time the preview's process used in the 2 s after the close.
//
// A program whose previews run in the page's own process (no preview window, no process of their
// own) is measured the same way: the page's process then stands for the preview's after the
// close, and the script of the last case cannot run. A case that leaves the page unanswered for
// 10 s, or Escape unanswered for 5 s, or ends the page's process, ends that program; the next
// case starts another. Figures only; nothing is asserted.
//
// Usage: KELVO_E2E_PROGRAM=<test executable, absolute> tests/e2e/on-display.sh \
//          node ../../bench/shell/hostile-previews.mjs [NAME...]   (file names, e.g. hp-scans.jpg)
import { realpathSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { closeProgram, programPath, startDriver } from '../../tests/e2e/lib/driver.mjs';
import { HOSTILE_PREVIEWS, previewCase } from '../../tests/e2e/lib/hostile-previews.mjs';
import { cpuSecondsOf, isRunning } from '../../tests/e2e/lib/processes.mjs';
import * as results from '../../tests/e2e/lib/results-page.mjs';
import * as page from '../../tests/e2e/lib/search-page.mjs';
import { makeTree, removeTree } from '../../tests/e2e/lib/tree.mjs';

const WATCH_MS = 20_000;
// Past these the program is taken for lost, and the next case gets a new one.
const ANSWER_LIMIT_MS = 10_000;
const CLOSE_LIMIT_MS = 5000;
const AFTER_CLOSE_MS = 2000;

const names = process.argv.slice(2);
const chosen = HOSTILE_PREVIEWS.filter((hostile) => names.length === 0 || names.includes(hostile.name));
if (chosen.length === 0) throw new Error(`no such file; the files: ${HOSTILE_PREVIEWS.map((hostile) => hostile.name).join(' ')}`);

/** A program showing the files' search, its tree open down to their folder. */
async function startProgram(root) {
	const driver = await startDriver();
	try {
		const browser = await driver.open();
		await results.searchFolderByName(browser, 'hp-', root);
		await page.openFolderRowsDownTo(browser, root);
		// Time for the start's own work to settle before anything is measured.
		await sleep(5000);
		return { driver, browser };
	} catch (error) {
		await driver.stop();
		throw error;
	}
}

/** Ends the program however it is: a frozen page answers no session's end, so its driver's end kills it. */
async function endProgram({ driver, browser }) {
	await Promise.race([closeProgram(browser).catch(() => undefined), sleep(5000)]);
	await driver.stop();
}

/** Processor seconds `pid` uses over the next `ms`; null when it is gone by the start. */
async function cpuOver(pid, ms) {
	if (!isRunning(pid)) return null;
	const read = () => {
		try {
			return cpuSecondsOf(pid);
		} catch {
			return null;
		}
	};
	const start = read();
	await sleep(ms);
	const end = read();
	return start === null ? null : (end ?? start) - start;
}

const mib = (value) => `${value.toFixed(0)} MiB`;
const COLUMNS = [
	['file', 24],
	['no answer', 11],
	['page grew', 11],
	['preview grew', 13],
	['all grew', 10],
	['closed in', 10],
	['cpu after close', 22]
];
const row = (cells) => cells.map((cell, i) => (i === 0 ? String(cell).padEnd(COLUMNS[i][1]) : String(cell).padStart(COLUMNS[i][1]))).join(' ');

/** One line of figures for a case's record. */
function figures(hostile, seen, cpuAfter) {
	const cpu = cpuAfter.seconds === null ? `gone${cpuAfter.of}` : `${cpuAfter.seconds.toFixed(2)} s${cpuAfter.of}`;
	const script = seen.ran === null ? '; no preview window: its script did not run' : '';
	return `${row([
		hostile.name,
		seen.frozen ? `>${ANSWER_LIMIT_MS} ms` : `${seen.longestMs.toFixed(0)} ms`,
		mib(seen.memory.page),
		seen.previewPid ? mib(seen.memory.preview) : '-',
		mib(seen.memory.total),
		seen.closeMs === null ? 'not closed' : `${seen.closeMs.toFixed(0)} ms`,
		cpu
	])}   ${seen.settledAs}${script}`;
}

const tree = makeTree({});
for (const hostile of chosen) hostile.make(join(tree, hostile.name));
const root = realpathSync(tree);
let program = null;
try {
	console.log(`${programPath()}; load average ${loadavg().map((n) => n.toFixed(2)).join(' ')}`);
	console.log(`${row(COLUMNS.map(([title]) => title))}   settled as`);
	for (const hostile of chosen) {
		program ??= await startProgram(root);
		let lost = false;
		try {
			const seen = await previewCase(program.browser, root, hostile, {
				limitMs: WATCH_MS,
				answerLimitMs: ANSWER_LIMIT_MS,
				closeLimitMs: CLOSE_LIMIT_MS
			});
			// Without a process of its own, the preview's work after the close is the page's.
			const after = seen.previewPid ?? (seen.pageEnded ? null : seen.pagePid);
			const cpuAfter = { seconds: after ? await cpuOver(after, AFTER_CLOSE_MS) : null, of: seen.previewPid ? '' : ' (page)' };
			const ended = seen.pageEnded && !seen.failure ? "; the page's process ended" : '';
			console.log(`${figures(hostile, seen, cpuAfter)}${ended}`);
			lost = seen.failure !== undefined || seen.frozen || seen.closeMs === null || seen.pageEnded;
		} catch (error) {
			console.log(`${row([hostile.name])}   failed: ${String(error.message ?? error).split('\n')[0]}`);
			lost = true;
		}
		if (lost) {
			await endProgram(program);
			program = null;
		}
	}
} finally {
	if (program) await endProgram(program);
	removeTree(tree);
}
