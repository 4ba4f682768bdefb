// Memory of many unread byte-range answers: 200 concurrent fetches from the page, each asking
// a 10 GB sparse file for "bytes=0-" and leaving the body unread, as a media element that stalls
// would. Prints the program's own resident memory (the test executable's process, not WebKit's
// web or network processes) before, at its peak and 20 s after every request was aborted, the
// time of a plain WebDriver call while the requests are open, and the web content process's
// memory beside it. Figures only; nothing is asserted.
// Usage: KELVO_E2E_PROGRAM=<test executable> tests/e2e/on-display.sh node ../../bench/shell/range-memory.mjs
import { setTimeout as sleep } from 'node:timers/promises';
import { memoryOf, webProcessesMiB } from '../../tests/e2e/lib/processes.mjs';
import { withProgramAndFile } from './program-with-file.mjs';

const REQUESTS = 200;
const FILE_BYTES = 10 * 1000 ** 3;
const SETTLE_MS = 20_000;

const mib = (value) => `${value.toFixed(0)} MiB`;

await withProgramAndFile('huge.bin', FILE_BYTES, undefined, async ({ browser, pid, url }) => {
	const start = memoryOf(pid);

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
		async () => (await browser.execute(() => window.__rangeBench.answered + window.__rangeBench.failed)) === REQUESTS,
		{ timeout: 600_000, interval: 200, timeoutMsg: 'the requests were not all answered' }
	);
	const outcome = await browser.execute(() => ({ answered: window.__rangeBench.answered, failed: window.__rangeBench.failed }));
	const callStart = performance.now();
	await browser.execute(() => 1);
	const callMs = performance.now() - callStart;
	const open = memoryOf(pid);
	const webOpen = webProcessesMiB();

	await browser.execute(() => {
		for (const controller of window.__rangeBench.controllers) controller.abort();
		window.__rangeBench = null;
	});
	await sleep(SETTLE_MS);
	const settled = memoryOf(pid);

	console.log(`${REQUESTS} fetches of "bytes=0-" of a ${FILE_BYTES / 1000 ** 3} GB sparse file, bodies unread:`);
	console.log(`  answered ${outcome.answered}, failed ${outcome.failed}`);
	console.log(`  program resident at start          ${mib(start.rssMiB)}`);
	console.log(`  program resident with all open     ${mib(open.rssMiB)}`);
	console.log(`  program peak resident (VmHWM)      ${mib(settled.peakMiB)}`);
	console.log(`  program resident ${SETTLE_MS / 1000} s after abort  ${mib(settled.rssMiB)}`);
	console.log(`  plain WebDriver call while open    ${callMs.toFixed(0)} ms`);
	console.log(`  web content processes while open   ${mib(webOpen)}`);
});
