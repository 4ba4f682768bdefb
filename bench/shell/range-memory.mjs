// Memory of many unread byte-range answers: 200 concurrent fetches, each asking a 10 GB sparse
// file for "bytes=0-" and leaving the body unread, as a media element that stalls would. Only an
// open preview's page may read a local file, so the file is named .txt and previewed (its text
// preview reads a head of it by range and is then done) and the fetches run in the preview's
// window. Prints the program's own resident memory (the test executable's process, not WebKit's
// web or network processes) before, with all open, at its peak and 20 s after every request was
// aborted, the time of a plain WebDriver call to the preview's page and to the main page while
// the requests are open, and the preview's and the page's web processes' memory beside it. The
// shell stops a preview whose process holds too much or stops answering, which ends its requests
// with it: then it prints how many were answered, when the preview went and what the dialog said.
// Figures only; nothing is asserted.
// Usage: KELVO_E2E_PROGRAM=<test executable> tests/e2e/on-display.sh node ../../bench/shell/range-memory.mjs [REQUESTS]
//   REQUESTS  how many fetches (200)
import { setTimeout as sleep } from 'node:timers/promises';
import { inPreview } from '../../tests/e2e/lib/preview-view.mjs';
import { isRunning, memoryOf, previewProcessPid, webProcessPid } from '../../tests/e2e/lib/processes.mjs';
import * as results from '../../tests/e2e/lib/results-page.mjs';
import { openPreviewOfFile, withProgramAndFile } from './program-with-file.mjs';

const REQUESTS = Number(process.argv[2] ?? 200);
const FILE_BYTES = 10 * 1000 ** 3;
const SETTLE_MS = 20_000;

const mib = (value) => (value === undefined ? 'gone' : `${value.toFixed(0)} MiB`);

/**
 * `call`'s outcome, or a rejection once the process `pid` has ended: a call sent to a preview
 * whose process the shell ended while it was busy may never be answered.
 */
function whileRunning(pid, call) {
	let timer;
	const ended = new Promise((_, reject) => {
		timer = setInterval(() => {
			if (!isRunning(pid)) reject(new Error("the preview's process ended"));
		}, 100);
	});
	return Promise.race([call, ended]).finally(() => clearInterval(timer));
}

/** A plain WebDriver call's time, in ms. */
async function callMs(browser) {
	const start = performance.now();
	await browser.execute(() => 1);
	return performance.now() - start;
}

await withProgramAndFile('huge.txt', FILE_BYTES, undefined, async ({ browser, pid, file }) => {
	const { url } = await openPreviewOfFile(browser, file);
	const preview = previewProcessPid();
	const start = memoryOf(pid);
	// The preview's process is read from outside while it lives, since the shell may end it (past
	// its memory limit) and its own peak goes with it.
	let previewPeakMiB = 0;
	const watch = setInterval(() => {
		previewPeakMiB = Math.max(previewPeakMiB, memoryOf(preview)?.peakMiB ?? 0);
	}, 100);
	let progress = { answered: 0, failed: 0 };
	const fetchStart = performance.now();

	// Everything up to the abort runs in the preview's window, where the requests and their
	// answers live; null when the preview went meanwhile (the shell stops one that holds too much
	// or leaves it unanswered).
	const open = await inPreview(browser, async () => {
		await browser.execute(
			(url, count) => {
				const state = { controllers: [], responses: [], answered: 0, failed: 0 };
				window.__rangeBench = state;
				for (let i = 0; i < count; i += 1) {
					const controller = new AbortController();
					state.controllers.push(controller);
					fetch(url, { headers: { Range: 'bytes=0-' }, signal: controller.signal }).then(
						(response) => {
							state.responses.push(response);
							state.answered += 1;
						},
						() => (state.failed += 1)
					);
				}
			},
			url,
			REQUESTS
		);
		await browser.waitUntil(
			async () => {
				progress = await whileRunning(
					preview,
					browser.execute(() => ({ answered: window.__rangeBench.answered, failed: window.__rangeBench.failed }))
				);
				return progress.answered + progress.failed === REQUESTS;
			},
			{ timeout: 600_000, interval: 200, timeoutMsg: 'the requests were not all answered' }
		);
		return { previewCallMs: await whileRunning(preview, callMs(browser)) };
	});
	const wentAfterS = open ? null : (performance.now() - fetchStart) / 1000;
	const program = memoryOf(pid);
	const previewOpen = memoryOf(preview);
	const pageOpen = memoryOf(webProcessPid());
	const pageCallMs = await callMs(browser);

	const aborted = await inPreview(browser, () =>
		browser.execute(() => {
			for (const controller of window.__rangeBench.controllers) controller.abort();
			window.__rangeBench = null;
			return true;
		})
	);
	await sleep(SETTLE_MS);
	const settled = memoryOf(pid);
	const previewSettled = memoryOf(preview);
	clearInterval(watch);
	const dialog = open && aborted ? null : await results.previewDialog(browser);

	// Once the preview has gone its requests have ended with it: the figures are of then.
	const then = open ? 'while open' : 'once it went';
	const later = `${SETTLE_MS / 1000} s after ${open && aborted ? 'abort' : 'it went'}`;
	const line = (label, value) => console.log(`  ${label.padEnd(46)} ${value}`);
	console.log(`${REQUESTS} fetches of "bytes=0-" of a ${FILE_BYTES / 1000 ** 3} GB sparse file from its preview's page, bodies unread:`);
	console.log(`  answered ${progress.answered}, failed ${progress.failed}${open ? '' : `; the preview went within ${wentAfterS.toFixed(1)} s`}`);
	if (open && !aborted) console.log('  the preview went before the requests were aborted');
	if (dialog) console.log(`  the dialog then said: ${dialog.status ? `${dialog.status}; ` : ''}${dialog.body}`);
	line('program resident at start', mib(start.rssMiB));
	line(`program resident ${open ? 'with all open' : 'once the preview went'}`, mib(program.rssMiB));
	line('program peak resident (VmHWM)', mib(settled.peakMiB));
	line(`program resident ${later}`, mib(settled.rssMiB));
	if (open) line('plain WebDriver call to the preview while open', `${open.previewCallMs.toFixed(0)} ms`);
	line(`plain WebDriver call to the page ${then}`, `${pageCallMs.toFixed(0)} ms`);
	line(`preview's web process ${then}`, `${mib(previewOpen?.rssMiB)} (peak ${mib(previewPeakMiB)}, ${later} ${mib(previewSettled?.rssMiB)})`);
	line(`page's web process ${then}`, mib(pageOpen.rssMiB));
});
