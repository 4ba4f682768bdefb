// What local-file requests that the page drops leave behind: the page starts fetches of a large
// sparse file and aborts each at once, before its answer arrives, as a preview closed straight
// after opening would. Prints, second by second for 40 s, how many descriptors of the file the
// program (the test executable's process) still holds and how much processor time it used in
// that second, then its processor time in all. Figures only; nothing is asserted.
// Usage: KELVO_E2E_PROGRAM=<test executable> tests/e2e/on-display.sh node ../../bench/shell/aborted-fetches.mjs [FETCHES] [GB] [RANGE]
//   FETCHES  how many fetches (10); GB  the file's size in GB (2); RANGE  a Range header value
//   to send, e.g. "bytes=0-" (none: the whole file is asked for)
import { setTimeout as sleep } from 'node:timers/promises';
import { cpuSecondsOf, descriptorsOf } from '../../tests/e2e/lib/processes.mjs';
import { withProgramAndFile } from './program-with-file.mjs';

const FETCHES = Number(process.argv[2] ?? 10);
const FILE_BYTES = Math.round(Number(process.argv[3] ?? 2) * 1000 ** 3);
const RANGE = process.argv[4];
const WATCH_SECONDS = 40;

await withProgramAndFile('huge.bin', FILE_BYTES, undefined, async ({ browser, pid, file, url }) => {
	const startCpu = cpuSecondsOf(pid);

	await browser.execute(
		(url, count, range) => {
			for (let i = 0; i < count; i += 1) {
				const controller = new AbortController();
				fetch(url, { signal: controller.signal, headers: range ? { Range: range } : {} }).catch(() => {});
				controller.abort();
			}
		},
		url,
		FETCHES,
		RANGE ?? ''
	);

	console.log(`${FETCHES} fetches of a ${FILE_BYTES / 1000 ** 3} GB sparse file${RANGE ? ` (Range: ${RANGE})` : ''}, each aborted at once:`);
	console.log('  second  descriptors  processor in that second');
	let last = cpuSecondsOf(pid);
	for (let second = 1; second <= WATCH_SECONDS; second += 1) {
		await sleep(1000);
		const now = cpuSecondsOf(pid);
		console.log(`  ${String(second).padStart(6)}  ${String(descriptorsOf(pid, file)).padStart(11)}  ${(((now - last) / 1) * 100).toFixed(0).padStart(5)} %`);
		last = now;
	}
	console.log(`  processor time used in all: ${(last - startCpu).toFixed(1)} s`);
});
