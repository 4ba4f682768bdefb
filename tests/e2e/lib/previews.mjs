// The file previews as a test meets them: opened from a result row's menu, closed with Escape,
// and the web content process and network listener a test watches them by.
import assert from 'node:assert/strict';
import { createServer } from 'node:net';
import { memoryOf, webProcessPid } from './processes.mjs';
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
 * Previews the file at `path`, checks that it shows `body` (why it is refused) and that the web
 * process grew by less than `mib` MiB meanwhile, and closes the preview.
 */
export async function refusedWith(browser, path, body, mib) {
	const web = webProcessPid();
	const before = memoryOf(web);
	const shown = await openPreviewOf(browser, path);
	assert.equal(shown.body, body, path);
	await closeWithEscape(browser);
	const grown = memoryOf(web).rssMiB - before.rssMiB;
	assert.ok(grown < mib, `${path}: the web process grew by ${grown.toFixed(1)} MiB`);
}

/** The same for a file that must be named too large. */
export function refusedAsTooLarge(browser, path, mib) {
	return refusedWith(browser, path, 'This file is too large to preview.', mib);
}
