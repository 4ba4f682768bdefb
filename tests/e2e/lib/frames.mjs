// What frames that page script makes have come to, told by events rather than by a quiet stretch.
import { invokeFromPage } from './page.mjs';

/**
 * Resolves once the program has decided every navigation that the page's frames asked for before
 * the call, and every message that a frame's script posted by then has reached the page. The
 * program takes up what the page sends in order, so its answer to a call made after the frames
 * came follows its decisions on them; the answer to a second call comes once the page has taken
 * up those decisions and gone on with any document let in, which is made from memory (a srcdoc,
 * blob: or data: document is) and runs its script as it loads. The page takes posted messages in
 * the order they were posted, so one it posts itself comes after any that a frame posted before.
 */
export async function afterFramesDecided(browser) {
	for (let call = 0; call < 2; call += 1) {
		const answer = await invokeFromPage(browser, 'plugin:window|is_visible');
		if (!answer.ok) throw new Error(`the page's call was not answered: ${answer.reason}`);
	}
	await afterPostedMessages(browser);
}

/** Resolves once every message posted to the current window before the call has reached it. */
export function afterPostedMessages(browser) {
	return browser.executeAsync((done) => {
		const mark = `frames-decided-${performance.now()}`;
		const onMessage = (event) => {
			if (event.source !== window || event.data !== mark) return;
			window.removeEventListener('message', onMessage);
			done();
		};
		window.addEventListener('message', onMessage);
		window.postMessage(mark, '*');
	});
}
