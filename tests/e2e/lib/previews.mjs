// The file previews as a test meets them: opened from a result row's menu, closed with Escape,
// and the web content processes and network listener a test watches them by.
import assert from 'node:assert/strict';
import { createServer } from 'node:net';
import { memoryOf, previewProcessPid, waitUntilIdle, webProcessPid } from './processes.mjs';
import * as results from './results-page.mjs';

/** Opens the preview of the result row of `path` from its menu; resolves with what it shows once loaded. */
export async function openPreviewOf(browser, path) {
	await results.clickRow(browser, path, 'right');
	await results.chooseMenuItem(browser, 'Preview');
	return results.waitForPreview(browser);
}

/** Presses Escape and checks that no menu or preview is left open. */
export async function closeWithEscape(browser) {
	await browser.keys('Escape');
	assert.deepEqual(await results.overlaysOpen(browser), { menu: false, dialog: false });
}

/** Counts every connection made to a listener on this machine's loopback. */
export async function connectionCounter() {
	const server = createServer((socket) => {
		server.connections += 1;
		socket.destroy();
	});
	server.connections = 0;
	await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
	return server;
}

/**
 * The most resident memory the open preview's process has held, in MiB, once it has gone quiet:
 * what it decoded for the preview is counted, and the preview must still be open, since its
 * process ends with it.
 */
export async function previewPeakMiB(browser) {
	const pid = previewProcessPid();
	assert.ok(pid !== null, 'no preview process is running');
	await waitUntilIdle(browser, pid, { what: "the preview's process" });
	return memoryOf(pid).peakMiB;
}

/**
 * Previews the file at `path`, checks that it shows `body` (why it is refused) and that the page's
 * web process grew by less than `mib` MiB meanwhile, and closes the preview. Given the peak of a
 * preview's process that showed an ordinary file, `ordinaryPeakMiB`, it checks too that the
 * refused preview's own process, where the file was read, held less than `mib` MiB more.
 */
export async function refusedWith(browser, path, body, mib, { ordinaryPeakMiB } = {}) {
	const web = webProcessPid();
	const before = memoryOf(web);
	const shown = await openPreviewOf(browser, path);
	assert.equal(shown.body, body, path);
	if (ordinaryPeakMiB !== undefined) {
		const more = (await previewPeakMiB(browser)) - ordinaryPeakMiB;
		assert.ok(more < mib, `${path}: the preview's process held ${more.toFixed(1)} MiB more than an ordinary preview's`);
	}
	await closeWithEscape(browser);
	const grown = memoryOf(web).rssMiB - before.rssMiB;
	assert.ok(grown < mib, `${path}: the page's web process grew by ${grown.toFixed(1)} MiB`);
}

/** The same for a file that must be named too large. */
export function refusedAsTooLarge(browser, path, mib, options) {
	return refusedWith(browser, path, 'This file is too large to preview.', mib, options);
}
