// The folder scope picked through the real GTK folder dialog, typed at the keyboard.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { forgetDialogAnswer } from '../lib/dialog-answers.mjs';
import { chooseInGtkDialog } from '../lib/gtk-dialog.mjs';
import { useProgramWithTree } from '../lib/program.mjs';
import * as page from '../lib/search-page.mjs';

describe('the native folder dialog', () => {
	const program = useProgramWithTree({ 'picked/found-it.txt': 'x' });

	test('adds the folder typed into it to the scope, and a search finds what it holds', async () => {
		const { browser, tree } = program;
		forgetDialogAnswer();
		await page.waitForSearchApp(browser);
		await page.setSearchMode(browser, 'streaming');
		await page.typeName(browser, 'found-it');
		// With a drive chosen first the dialog starts in it; with no start folder GTK opens on its
		// Recent list, where a typed path is not taken.
		await page.click(browser, 'One Drive');
		await page.click(browser, 'Folder');
		await page.click(browser, 'Browse for folders');
		await chooseInGtkDialog('Select Folder', `${tree}/picked`);

		await browser.waitUntil(async () => (await page.scopeFolders(browser)).length > 0, {
			timeout: 20_000,
			timeoutMsg: 'the scope lists no folder'
		});
		assert.deepEqual(await page.scopeFolders(browser), [`${tree}/picked`]);
		await page.click(browser, 'Search');
		await page.waitForSearchEnd(browser);
		assert.equal(await page.statusHeadline(browser), '1 result');
	});
});
