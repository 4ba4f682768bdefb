// A file preview's content is shown by a web view of its own, which the driver reaches as a
// window of its own: these switch to it for a look and back to the page.
//
// The driver's keys go straight to the page of the window it is switched to, past the shell's
// own handling of keys (Escape in the preview), and switching to a window gives that window's
// view the keyboard: a key that must reach the view the user's keyboard is in comes from the
// display (`keyFromDisplay`), pressed before the test switches windows, or while it looks in the
// preview.
import { spawnSync } from 'node:child_process';

// The open preview's window: its address asks for its file (the next preview's, started ahead,
// has the bare address until it is handed one).
const OPEN_PREVIEW = /^kelvo:\/\/localhost\/preview\?/;
const NEXT_PREVIEW = /^kelvo:\/\/localhost\/preview$/;

/** The address of the window `handle`; the driver is left in that window. */
async function addressOf(browser, handle) {
	await browser.switchToWindow(handle);
	return browser.getUrl();
}

// The page's own address: a preview's view still loading has none of its own yet.
const PAGE = /^kelvo:\/\/localhost\/(?:[?#].*)?$/;

/** The page's own window, found by its address once per session. */
export async function pageWindow(browser) {
	if (browser.kelvoPageWindow) return browser.kelvoPageWindow;
	const current = await browser.getWindowHandle();
	for (const handle of await browser.getWindowHandles()) {
		if (PAGE.test(await addressOf(browser, handle))) {
			browser.kelvoPageWindow = handle;
			break;
		}
	}
	await browser.switchToWindow(browser.kelvoPageWindow ?? current);
	return browser.kelvoPageWindow;
}

/** A window other than the page's whose address matches, or null; the driver stays in the page's. */
async function windowAt(browser, address) {
	const page = await pageWindow(browser);
	let found = null;
	try {
		for (const handle of await browser.getWindowHandles()) {
			if (handle !== page && address.test(await addressOf(browser, handle))) found = handle;
		}
	} catch {
		// A window went while it was looked at.
	} finally {
		await browser.switchToWindow(page);
	}
	return found;
}

/** The open preview's window, or null while none is open; the driver stays in the page's. */
export function previewWindow(browser) {
	return windowAt(browser, OPEN_PREVIEW);
}

/** The next preview's window, started ahead, or null while there is none; the driver stays in the page's. */
export function nextPreviewWindow(browser) {
	return windowAt(browser, NEXT_PREVIEW);
}

/**
 * Runs `look()` in the open preview's page and comes back to the page; null when no preview is
 * open (or it went meanwhile).
 */
export async function inPreview(browser, look) {
	const page = await pageWindow(browser);
	const preview = await previewWindow(browser);
	if (!preview) return null;
	try {
		await browser.switchToWindow(preview);
		return await look();
	} catch (error) {
		// The preview closed or was stopped while it was looked at.
		if (!(await previewWindow(browser))) return null;
		throw error;
	} finally {
		await browser.switchToWindow(page);
	}
}

/** Waits until a preview's page is open and has loaded its document. */
export function waitForPreviewWindow(browser, wait = { timeout: 20_000, interval: 50 }) {
	return browser.waitUntil(
		async () => (await inPreview(browser, () => browser.execute(() => document.readyState === 'complete'))) === true,
		{ ...wait, timeoutMsg: 'no preview page opened' }
	);
}

/** Presses `key` (an X key name: "Tab", "Next", "Escape") on the display, for the view that has the keyboard. */
export function keyFromDisplay(key) {
	const typed = spawnSync('xdotool', ['key', key]);
	if (typed.status !== 0) throw new Error(`xdotool key ${key} failed: ${typed.error ?? typed.stderr}`);
}
