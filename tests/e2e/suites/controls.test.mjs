import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { closeProgramAndDriver, startDriver } from '../lib/driver.mjs';

const fieldText = async (field) => (await field.getProperty('textContent')).trim();

describe('the page controls in the advanced filters', () => {
	let driver;
	let browser;

	const dialog = (name) => browser.$(`[role="dialog"][aria-label="${name}"]`);

	before(async () => {
		driver = await startDriver();
		browser = await driver.open();
	});

	after(async () => {
		await closeProgramAndDriver(browser, driver);
	});

	test('the modal dialog ignores Escape and closes from its backdrop', async () => {
		await (await browser.$('button=Advanced Filters')).click();
		// The dialog's chunk may still be on its way when the button is pressed.
		const filters = await dialog('Advanced Filters');
		await filters.waitForDisplayed();
		await browser.keys('Escape');
		assert.equal(await filters.isExisting(), true);

		// The backdrop lies under the box; press it near the window's left edge.
		const backdrop = await browser.$('button[aria-label="Close dialog"]');
		const { width } = await backdrop.getSize();
		await backdrop.click({ x: -Math.floor(width / 2) + 5, y: 0 });
		assert.equal(await filters.isExisting(), false);
	});

	test('a date picker opens a 42-day calendar, takes a day and is cleared', async () => {
		await (await browser.$('button=Advanced Filters')).click();
		const field = await browser.$('button[aria-label="Modified from"]');
		await field.click();
		const calendar = await dialog('Modified from');
		assert.equal(await calendar.isDisplayed(), true);
		assert.equal((await browser.$$('[role="grid"][aria-label="Modified from"] [role="gridcell"]')).length, 42);

		await browser.keys('Escape');
		assert.equal(await calendar.isExisting(), false);
		assert.equal(await (await dialog('Advanced Filters')).isExisting(), true, 'Escape closed the filters too');

		await field.click();
		const first = await browser.execute(() => {
			const now = new Date();
			return `${now.getFullYear()}-${String(now.getMonth() + 1).padStart(2, '0')}-01`;
		});
		await (await browser.$(`[role="gridcell"][aria-label="${first}"]`)).click();
		assert.equal(await calendar.isExisting(), false);
		const expected = await browser.execute(
			(iso) => new Intl.DateTimeFormat(undefined, { year: 'numeric', month: 'short', day: '2-digit' }).format(new Date(`${iso}T00:00`)),
			first
		);
		assert.equal(await fieldText(field), expected);

		await (await browser.$('button[aria-label="Clear date"]')).click();
		assert.equal(await fieldText(field), 'From');
	});
});
