// Memory of an image preview of a huge file: a 20 GB sparse file that starts as a PNG (signature,
// header, and a first data chunk that announces 2 GiB), previewed from the result tree as a disk
// image named .png would be. The preview's content is a page of its own in a web view and process
// of its own, the only one that may read the file. Prints what the preview shows, the page's web
// process's resident memory and the preview's before (once the page has settled) and every 5 s
// for 30 s after, and the time of a plain WebDriver call to the page at the end (the page's
// responsiveness). Figures only; nothing is asserted.
// Usage: KELVO_E2E_PROGRAM=<test executable> tests/e2e/on-display.sh node ../../bench/shell/image-memory.mjs
import { realpathSync } from 'node:fs';
import { basename, dirname } from 'node:path';
import { setTimeout as sleep } from 'node:timers/promises';
import { crc32 } from 'node:zlib';
import { inPreview } from '../../tests/e2e/lib/preview-view.mjs';
import { memoryOf, previewProcessPid, webProcessPid } from '../../tests/e2e/lib/processes.mjs';
import * as results from '../../tests/e2e/lib/results-page.mjs';
import * as page from '../../tests/e2e/lib/search-page.mjs';
import { withProgramAndFile } from './program-with-file.mjs';

const FILE_BYTES = 20 * 1000 ** 3;
const WATCH_SECONDS = 30;
const SETTLE_MS = 10_000;
const CALL_LIMIT_MS = 60_000;

function chunk(type, length, data) {
	const head = Buffer.alloc(8);
	head.writeUInt32BE(length, 0);
	head.write(type, 4, 'latin1');
	const crc = Buffer.alloc(4);
	crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])));
	return data.length === length ? Buffer.concat([head, data, crc]) : Buffer.concat([head, data]);
}

const header = Buffer.alloc(13);
header.writeUInt32BE(8000, 0); // width
header.writeUInt32BE(8000, 4); // height
header.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA, deflate, no filter, no interlace
const start = Buffer.concat([
	Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
	chunk('IHDR', 13, header),
	// The image data chunk announces 2 GiB (the most a chunk may) and begins a zlib stream; the
	// rest of the file is a hole.
	chunk('IDAT', 2 ** 31 - 1, Buffer.from([0x78, 0x9c]))
]);

const mib = (value) => (value === undefined ? 'gone' : `${value.toFixed(0)} MiB`);

/** The page's web process's resident memory and the open preview's, as one line. */
function processes() {
	const preview = previewProcessPid();
	const previewLine = preview === null ? 'no preview process' : `preview's ${mib(memoryOf(preview)?.rssMiB)} (peak ${mib(memoryOf(preview)?.peakMiB)})`;
	return `page's ${mib(memoryOf(webProcessPid()).rssMiB)}, ${previewLine}`;
}

/** What the open preview shows: the picture's size once decoded, its line, or the dialog's. */
async function shown(browser) {
	const inView = await inPreview(browser, () =>
		browser.execute(() => {
			const image = document.querySelector('img');
			if (image) return image.naturalWidth > 0 ? `picture ${image.naturalWidth} x ${image.naturalHeight}` : image.complete ? 'picture failed' : 'picture loading';
			return document.querySelector('p')?.textContent.replace(/\s+/g, ' ').trim() ?? 'nothing yet';
		})
	);
	return inView ?? (await results.previewDialog(browser))?.body ?? 'no preview open';
}

await withProgramAndFile('disk.png', FILE_BYTES, start, async ({ browser, pid, file: made }) => {
	// As the results name it.
	const file = realpathSync(made);
	await results.searchFolderByName(browser, basename(file), dirname(file));
	await page.openFolderRowsDownTo(browser, dirname(file));
	// The page goes on settling (chunks, fonts, compiled code) for a few seconds after it shows.
	await sleep(SETTLE_MS);
	console.log(`A ${FILE_BYTES / 1000 ** 3} GB sparse file that starts as a PNG, previewed:`);
	console.log(`  web processes before   ${processes()}`);
	await results.clickRow(browser, file, 'right');
	await results.chooseMenuItem(browser, 'Preview');
	for (let second = 5; second <= WATCH_SECONDS; second += 5) {
		await sleep(5000);
		console.log(`  after ${String(second).padStart(2)} s          ${processes()}; shows: ${await shown(browser)}`);
	}
	const callStart = performance.now();
	const answered = await Promise.race([
		browser.execute(() => 1).then(() => true, () => false),
		sleep(CALL_LIMIT_MS).then(() => false)
	]);
	const callTime = answered ? `${(performance.now() - callStart).toFixed(0)} ms` : `no answer in ${CALL_LIMIT_MS / 1000} s`;
	console.log(`  plain WebDriver call to the page then   ${callTime}`);
	// A page that does not answer cannot be closed through the driver.
	if (!answered) process.kill(pid, 'SIGKILL');
});
