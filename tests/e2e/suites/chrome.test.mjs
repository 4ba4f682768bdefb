import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { closeProgramAndDriver, startDriver, WINDOW_TITLE } from '../lib/driver.mjs';
import { invokeFromPage } from '../lib/page.mjs';
import { restartProgram } from '../lib/restart.mjs';
import { windowSize } from '../lib/x-window.mjs';

const KEYS = {
	streaming: 'kelvo-search-streaming-enabled',
	intent: 'kelvo-search-intent-enabled',
	layout: 'kelvo-search-layout-mode',
	app: 'kelvo-active-app-tab',
	theme: 'kelvo-search-theme-preference',
	obsolete: 'kelvo-search-backend-mode'
};

const stored = (browser) =>
	browser.execute((keys) => Object.fromEntries(Object.entries(keys).map(([name, key]) => [name, localStorage.getItem(key)])), KEYS);

const setStored = (browser, values) =>
	browser.execute((entries) => {
		localStorage.clear();
		for (const [key, value] of entries) localStorage.setItem(key, value);
	}, Object.entries(values).map(([name, value]) => [KEYS[name], value]));

const byLabel = (browser, label) => browser.$(`[aria-label="${label}"]`);
const theme = (browser) => browser.execute(() => document.documentElement.dataset.theme);

async function isMaximized(browser) {
	const answer = await invokeFromPage(browser, 'plugin:window|is_maximized');
	assert.equal(answer.ok, true, answer.reason);
	return answer.value;
}

const WAIT = { timeout: 20_000, interval: 50 };

const viewportOf = (browser) => browser.execute(() => ({ width: window.innerWidth, height: window.innerHeight }));
const sameSize = (a, b) => a !== null && b !== null && a.width === b.width && a.height === b.height;

// A click lands where the page last laid its target out: after the window changes size, wait
// until the page's viewport has taken the window's new size before pressing again.
async function waitForViewportOfWindow(browser, previous = null) {
	await browser.waitUntil(async () => {
		const viewport = await viewportOf(browser);
		return !sameSize(viewport, previous) && sameSize(viewport, await windowSize(WINDOW_TITLE));
	}, { ...WAIT, timeoutMsg: 'the page did not take the window\'s size' });
}

async function expectMaximizeToggled(browser, act) {
	await waitForViewportOfWindow(browser);
	const start = await isMaximized(browser);
	const viewport = await viewportOf(browser);
	await act();
	await browser.waitUntil(async () => (await isMaximized(browser)) !== start, {
		...WAIT,
		timeoutMsg: `the window stayed ${start ? 'maximized' : 'unmaximized'}`
	});
	await waitForViewportOfWindow(browser, viewport);
}

describe('the window chrome', () => {
	let driver;
	let browser;

	before(async () => {
		driver = await startDriver();
		browser = await driver.open();
	});

	after(async () => {
		// The suites share one profile: leave the next one the defaults, not this suite's choices.
		if (browser) await browser.execute(() => localStorage.clear()).catch(() => {});
		await closeProgramAndDriver(browser, driver);
	});

	test('a fresh profile starts with streaming on, intent off, the default layout and the search app, and stores them', async () => {
		await setStored(browser, { obsolete: 'batch' });
		browser = await restartProgram(driver, browser);
		assert.deepEqual(await stored(browser), {
			streaming: '1',
			intent: '0',
			layout: 'default',
			app: 'search',
			theme: null,
			obsolete: null
		});
		assert.equal(await (await byLabel(browser, 'Disable streaming mode')).isExisting(), true);
	});

	test('a stored intent with streaming restarts with streaming off, stored corrected', async () => {
		await setStored(browser, { streaming: '1', intent: '1', layout: 'focus' });
		browser = await restartProgram(driver, browser);
		assert.deepEqual(await stored(browser), {
			streaming: '0',
			intent: '1',
			layout: 'focus',
			app: 'search',
			theme: null,
			obsolete: null
		});
		assert.equal(await (await byLabel(browser, 'Enable streaming mode')).isExisting(), true);
		assert.equal(await (await byLabel(browser, 'Disable intent explorer mode')).isExisting(), true);
	});

	test('choosing Group turns intent off and disables its toggle with its reason', async () => {
		await (await browser.$('button[aria-label="Explorer layout mode"]')).click();
		const listbox = await browser.$('[role="listbox"]');
		assert.equal(await listbox.isDisplayed(), true);
		await (await browser.$('[role="option"]=Group')).click();
		assert.equal(await listbox.isExisting(), false);

		const intent = await byLabel(browser, 'Enable intent explorer mode');
		assert.equal(await intent.isEnabled(), false);
		assert.equal(await intent.getAttribute('title'), 'Intent explorer unavailable in Group layout');
		const { intent: storedIntent, streaming, layout } = await stored(browser);
		// Streaming keeps its value: both off is batch mode.
		assert.deepEqual([storedIntent, streaming, layout], ['0', '0', 'group']);
	});

	test('the select menu closes on Escape and on a press outside it', async () => {
		const menu = await browser.$('button[aria-label="Explorer layout mode"]');
		await menu.click();
		await browser.keys('Escape');
		assert.equal(await (await browser.$('[role="listbox"]')).isExisting(), false);
		await menu.click();
		await (await browser.$('main')).click();
		assert.equal(await (await browser.$('[role="listbox"]')).isExisting(), false);
	});

	test('the theme button flips the theme, and the choice survives a restart', async () => {
		const before = await theme(browser);
		assert.ok(before === 'light' || before === 'dark');
		const flipped = before === 'dark' ? 'light' : 'dark';
		await (await byLabel(browser, before === 'dark' ? 'Switch to light mode' : 'Switch to dark mode')).click();
		assert.equal(await theme(browser), flipped);
		assert.equal(await browser.execute(() => document.documentElement.classList.contains('dark')), flipped === 'dark');
		browser = await restartProgram(driver, browser);
		assert.equal(await theme(browser), flipped);
		assert.equal((await stored(browser)).theme, flipped);
	});

	test('a right click shows no browser menu', async () => {
		await browser.execute(() => {
			window.__contextMenus = [];
			window.addEventListener('contextmenu', (event) => window.__contextMenus.push(event.defaultPrevented));
		});
		// Not on buttons: this driver releases a right press as the left button, which clicks them.
		for (const target of ['main', 'header']) {
			await (await browser.$(target)).click({ button: 'right' });
		}
		assert.deepEqual(await browser.execute(() => window.__contextMenus), [true, true]);
	});

	test('the app picker opens from the launcher and closes on Escape', async () => {
		await (await byLabel(browser, 'Open app picker')).click();
		// The picker's chunk may still be on its way when the launcher is pressed.
		const picker = await browser.$('[role="dialog"][aria-label="Applications"]');
		await picker.waitForDisplayed();
		assert.match(await picker.getText(), /Search[\s\S]*Active[\s\S]*File and folder discovery with filters/i);
		await browser.keys('Escape');
		assert.equal(await picker.isExisting(), false);
	});

	test('Maximize toggles the window between maximized and not', async () => {
		const maximize = await byLabel(browser, 'Maximize');
		await expectMaximizeToggled(browser, () => maximize.click());
		await expectMaximizeToggled(browser, () => maximize.click());
	});

	test('a double click on the drag region toggles maximize', async () => {
		const region = await browser.$('header div[data-kelvo-drag-region]');
		await expectMaximizeToggled(browser, () => region.doubleClick());
		await expectMaximizeToggled(browser, () => region.doubleClick());
	});
});
