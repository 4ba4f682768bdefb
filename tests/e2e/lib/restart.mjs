// Ends the program as its Close button does and starts it again on the same profile, so what
// the page stored is read back by a fresh page.
import { closeProgram, WINDOW_TITLE } from './driver.mjs';
import { waitUntilNoWindow } from './x-window.mjs';

/** Closes the program's window from inside the page and waits until it has left the display. */
export async function closeFromPage(browser) {
	// As the title bar's Close button does. The program may end before the script's answer
	// reaches the driver: the window leaving the display is the event that tells the close
	// worked, so a lost answer is no failure.
	await browser
		.execute(() => {
			void window.__KELVO_BRIDGE__.invoke('plugin:window|close');
		})
		.catch(() => {});
	await waitUntilNoWindow(WINDOW_TITLE);
	await closeProgram(browser);
}

/** Closes the running program and opens a new one under the same driver. */
export async function restartProgram(driver, browser) {
	await closeFromPage(browser);
	return driver.open();
}
