import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { closeProgramAndDriver, startDriver, WINDOW_TITLE } from '../lib/driver.mjs';
import { invokeFromPage } from '../lib/page.mjs';
import { waitUntilNoWindow, watchWindowVisibility } from '../lib/x-window.mjs';

describe('the program window', () => {
	let driver;
	let browser;
	let visibleAt;

	before(async () => {
		driver = await startDriver();
		await waitUntilNoWindow(WINDOW_TITLE);
		const watch = watchWindowVisibility(WINDOW_TITLE);
		try {
			browser = await driver.open();
			visibleAt = await watch.visibleAt;
		} finally {
			watch.stop();
		}
	});

	after(async () => {
		await closeProgramAndDriver(browser, driver);
	});

	test('starts hidden and is shown by the page once its document has loaded', async () => {
		const documentLoadedAt = await browser.execute(() => {
			const [navigation] = performance.getEntriesByType('navigation');
			return performance.timeOrigin + navigation.domContentLoadedEventStart;
		});
		assert.ok(
			visibleAt >= documentLoadedAt,
			`the window was visible ${documentLoadedAt - visibleAt} ms before the page had loaded`
		);
		assert.deepEqual(await invokeFromPage(browser, 'plugin:window|is_visible'), {
			ok: true,
			value: true
		});
	});

	test('lets no text be selected', async () => {
		await browser.execute(() => {
			const probe = document.createElement('p');
			probe.id = 'selection-probe';
			probe.textContent = 'Selectable words would be highlighted here';
			probe.style.cssText = 'position: fixed; top: 40%; left: 40%';
			document.querySelector('main').append(probe);
			getSelection().removeAllRanges();
		});
		const selectable = await browser.execute(() =>
			[document.documentElement, ...document.querySelectorAll('*')]
				.filter((element) => {
					// This web view knows only the prefixed property; a page that set the
					// unprefixed one alone would still be selectable.
					const style = getComputedStyle(element);
					return [style.webkitUserSelect, style.userSelect].some((value) => value && value !== 'none');
				})
				.map((element) => element.tagName)
		);
		assert.deepEqual(selectable, []);

		const probe = await browser.$('#selection-probe');
		await probe.doubleClick();
		assert.equal(await browser.execute(() => getSelection().toString()), '');
		await browser.keys(['Control', 'a']);
		assert.equal(await browser.execute(() => getSelection().toString()), '');
	});
});
