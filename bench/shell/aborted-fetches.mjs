// What local-file requests that a preview's page drops leave behind: fetches of a large sparse
// file, each aborted at once, before its answer arrives, as a preview closed straight after
// opening would. Only an open preview's page may read a local file, so the file is named .txt
// and previewed (its text preview reads a head of it by range and is then done) and the fetches
// run in the preview's window, which stays open meanwhile. Prints how many descriptors of the
// file the program (the test executable's process) holds before, then second by second for 40 s
// how many it still holds and how much processor time it used in that second, then its
// processor time in all and the status the same fetch gets when it is not aborted. Figures only;
// nothing is asserted.
// Usage: KELVO_E2E_PROGRAM=<test executable> tests/e2e/on-display.sh node ../../bench/shell/aborted-fetches.mjs [FETCHES] [GB] [RANGE]
//   FETCHES  how many fetches (10); GB  the file's size in GB (2); RANGE  a Range header value
//   to send, e.g. "bytes=0-" (none: the whole file is asked for)
import { setTimeout as sleep } from 'node:timers/promises';
import { inPreview } from '../../tests/e2e/lib/preview-view.mjs';
import { cpuSecondsOf, descriptorsOf, previewProcessPid } from '../../tests/e2e/lib/processes.mjs';
import { openPreviewOfFile, withProgramAndFile } from './program-with-file.mjs';

const FETCHES = Number(process.argv[2] ?? 10);
const FILE_BYTES = Math.round(Number(process.argv[3] ?? 2) * 1000 ** 3);
const RANGE = process.argv[4];
const WATCH_SECONDS = 40;

await withProgramAndFile('huge.txt', FILE_BYTES, undefined, async ({ browser, pid, file }) => {
	const { path, url } = await openPreviewOfFile(browser, file);
	const preview = previewProcessPid();
	const before = descriptorsOf(pid, path);
	const startCpu = cpuSecondsOf(pid);

	const started = await inPreview(browser, () =>
		browser.execute(
			(url, count, range) => {
				for (let i = 0; i < count; i += 1) {
					const controller = new AbortController();
					fetch(url, { signal: controller.signal, headers: range ? { Range: range } : {} }).catch(() => {});
					controller.abort();
				}
				return true;
			},
			url,
			FETCHES,
			RANGE ?? ''
		)
	);

	console.log(`${FETCHES} fetches of a ${FILE_BYTES / 1000 ** 3} GB sparse file${RANGE ? ` (Range: ${RANGE})` : ''} from its preview's page, each aborted at once:`);
	if (!started) console.log('  the preview had gone before the fetches were made');
	console.log(`  descriptors before: ${before}`);
	console.log('  second  descriptors  processor in that second');
	let last = cpuSecondsOf(pid);
	for (let second = 1; second <= WATCH_SECONDS; second += 1) {
		await sleep(1000);
		const now = cpuSecondsOf(pid);
		console.log(`  ${String(second).padStart(6)}  ${String(descriptorsOf(pid, path)).padStart(11)}  ${(((now - last) / 1) * 100).toFixed(0).padStart(5)} %`);
		last = now;
	}
	console.log(`  processor time used in all: ${(last - startCpu).toFixed(1)} s`);
	// The same fetch left to be answered, so the figures above are known to be of requests that
	// reached the file (a refused one, 403, opens nothing at all).
	const status = await inPreview(browser, () =>
		browser.executeAsync((url, range, done) => {
			fetch(url, { headers: range ? { Range: range } : {} }).then(
				(response) => {
					done(response.status);
					response.body?.cancel().catch(() => {});
				},
				(error) => done(String(error))
			);
		}, url, RANGE ?? '')
	);
	console.log(`  the same fetch, not aborted, is answered: ${status ?? 'no preview open'}`);
	// The descriptors are only meaningful while the preview that asked is open: its close ends them.
	if (preview === null || previewProcessPid() !== preview) console.log('  the preview was no longer open at the end');
});
