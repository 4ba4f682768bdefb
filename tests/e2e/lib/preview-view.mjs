// A file preview's content is shown by a web view of its own, which the driver reaches as a
// window of its own: these switch to it for a look and back to the page.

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
