// A file preview's content is shown by a web view of its own, which the driver reaches as a
// window of its own: these switch to it for a look and back to the page.
//
// The driver's keys go straight to the page of the window it is switched to, past the shell's
// own handling of keys (Escape in the preview), and switching to a window gives that window's
// view the keyboard: a key that must reach the view the user's keyboard is in comes from the
// display (`keyFromDisplay`), pressed before the test switches windows, or while it looks in the
// preview.
import { spawnSync } from 'node:child_process';

/** The page's own window: the one whose address is not a preview's. Found once per session. */
export async function pageWindow(browser) {
	if (browser.kelvoPageWindow) return browser.kelvoPageWindow;
	const current = await browser.getWindowHandle();
	for (const handle of await browser.getWindowHandles()) {
		await browser.switchToWindow(handle);
		if (!(await browser.getUrl()).includes('/preview?')) {
			browser.kelvoPageWindow = handle;
			break;
		}
	}
	await browser.switchToWindow(browser.kelvoPageWindow ?? current);
	return browser.kelvoPageWindow;
}

/** The open preview's window, or null while none is open. */
export async function previewWindow(browser) {
	const page = await pageWindow(browser);
	return (await browser.getWindowHandles()).find((handle) => handle !== page) ?? null;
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
