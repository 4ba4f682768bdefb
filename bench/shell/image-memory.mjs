// Memory of an image preview of a huge file: the page shows in an <img> a 20 GB sparse file that
// starts as a PNG (signature, header, and a first data chunk that announces 2 GiB), as a preview
// of a disk image named .png would. Prints the web content processes' resident memory before
// (once the page has settled) and every 5 s for 30 s after, and the time of a plain WebDriver call at the end (the page's
// responsiveness). Figures only; nothing is asserted.
// Usage: KELVO_E2E_PROGRAM=<test executable> tests/e2e/on-display.sh node ../../bench/shell/image-memory.mjs
import { setTimeout as sleep } from 'node:timers/promises';
import { crc32 } from 'node:zlib';
import { webProcessesMiB } from '../../tests/e2e/lib/processes.mjs';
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

const mib = (value) => `${value.toFixed(0)} MiB`;

await withProgramAndFile('disk.png', FILE_BYTES, start, async ({ browser, pid, url }) => {
	// The page goes on settling (chunks, fonts, compiled code) for a few seconds after it shows.
	await sleep(SETTLE_MS);
	console.log(`A ${FILE_BYTES / 1000 ** 3} GB sparse file that starts as a PNG, shown in an <img>:`);
	console.log(`  web content processes before   ${mib(webProcessesMiB())}`);
	await browser.execute((url) => {
		const image = document.createElement('img');
		image.src = url;
		image.onerror = () => console.log('image failed to load');
		document.body.append(image);
	}, url);
	for (let second = 5; second <= WATCH_SECONDS; second += 5) {
		await sleep(5000);
		console.log(`  after ${String(second).padStart(2)} s                  ${mib(webProcessesMiB())}`);
	}
	const callStart = performance.now();
	const answered = await Promise.race([
		browser.execute(() => 1).then(() => true, () => false),
		sleep(CALL_LIMIT_MS).then(() => false)
	]);
	const callTime = answered ? `${(performance.now() - callStart).toFixed(0)} ms` : `no answer in ${CALL_LIMIT_MS / 1000} s`;
	console.log(`  plain WebDriver call then      ${callTime}`);
	// A page that does not answer cannot be closed through the driver.
	if (!answered) process.kill(pid, 'SIGKILL');
});
