// The search road in the real window: the builder's form, a folder scope picked through the
// folder dialog, a streaming search, and what the status bar and the tree show for it.
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { answerNextFileDialog } from '../lib/dialog-answers.mjs';
import { useProgramWithTree } from '../lib/program.mjs';
import * as page from '../lib/search-page.mjs';

const WAIT = { timeout: 20_000, interval: 50 };

describe('a streaming search over a folder', () => {
	const program = useProgramWithTree({
		'reports/report-2024.txt': 'a',
		'reports/archive/report-2019.txt': 'b',
		'notes/meeting.md': 'c',
		'notes/report-draft.md': 'd',
		'empty-folder/.keep': ''
	});

	test('starts with empty status and result areas', async () => {
		const { browser } = program;
		await page.waitForSearchApp(browser);
		assert.equal(await page.statusText(browser), 'Search Status Bar - Empty');
		assert.equal(await page.resultAreaText(browser), 'No results yet.');
		assert.equal(await page.button(browser, 'Clear Results').isEnabled(), false);
	});

	test('finds the named files in the picked folder and shows them in the tree', async () => {
		const { browser, tree } = program;
		await page.setSearchMode(browser, 'streaming');
		await page.typeName(browser, 'report');
		await page.chooseFolderScope(browser, [tree]);
		await page.click(browser, 'Search');
		await page.waitForSearchEnd(browser);

		assert.equal(await page.statusHeadline(browser), '3 results');
		// The drive column counts up towards the folders scanned: the tree and its four folders.
		await browser.waitUntil(
			async () => (await page.statusText(browser)).includes('Total scanned: 5 folders'),
			{ ...WAIT, timeoutMsg: `scanned folders: ${await page.statusText(browser)}` }
		);
		const columns = await page.driveColumns(browser);
		assert.equal(columns.length, 4);
		assert.equal(columns[0], `${tree} 5 folders`);
		assert.deepEqual(columns.slice(1), ['Drive 2 -', 'Drive 3 -', 'Drive 4 -']);
		const duration = await page.durationBox(browser);
		assert.equal(duration.title, 'Last search duration');
		assert.match(duration.text, /^\d+ ms$|^\d+\.\d s$/);

		// The top node starts open and deeper folders closed: open the way down to the matches.
		const ancestors = tree.split('/').filter(Boolean);
		for (let i = 1; i <= ancestors.length; i++) {
			await page.toggleFolderRow(browser, `/${ancestors.slice(0, i).join('/')}`);
		}
		await page.toggleFolderRow(browser, `${tree}/reports`);
		await page.toggleFolderRow(browser, `${tree}/reports/archive`);
		await page.toggleFolderRow(browser, `${tree}/notes`);
		const expected = [
			['/notes', true],
			['/notes/report-draft.md', false],
			['/reports', true],
			['/reports/archive', true],
			['/reports/archive/report-2019.txt', false],
			['/reports/report-2024.txt', false]
		];
		const shown = async () =>
			(await page.treeRows(browser))
				.filter((row) => row.path.startsWith(`${tree}/`))
				.map((row) => [row.path.slice(tree.length), row.isDir]);
		// The last folder opened shows its rows once the tree has drawn them.
		await browser
			.waitUntil(async () => JSON.stringify(await shown()) === JSON.stringify(expected), WAIT)
			.catch(() => {});
		assert.deepEqual(await shown(), expected);
	});

	test('clearing returns both areas to their empty texts', async () => {
		const { browser } = program;
		await page.click(browser, 'Clear Results');
		assert.equal(await page.statusText(browser), 'Search Status Bar - Empty');
		assert.equal(await page.resultAreaText(browser), 'No results yet.');
	});

	test('a search that matches nothing reads 0 results', async () => {
		const { browser } = program;
		await page.typeName(browser, 'no-such-name-anywhere');
		await page.click(browser, 'Search');
		await page.waitForSearchEnd(browser);
		assert.equal(await page.statusHeadline(browser), '0 results');
		assert.equal(await page.resultAreaText(browser), 'No files matched your criteria.');
		assert.equal(await page.button(browser, 'Clear Results').isEnabled(), true);
	});
});

describe('the primary button blocks a contradictory form', () => {
	const program = useProgramWithTree({
		'a.txt': 'a',
		'sizes/one-mib.bin': 'x'.repeat(1 << 20),
		'sizes/two-mib.bin': 'x'.repeat(2 << 20)
	});

	test('a global drive scope blocks until a drive is chosen', async () => {
		const { browser } = program;
		await page.waitForSearchApp(browser);
		await page.click(browser, 'One Drive');
		await page.click(browser, 'Drive scope');
		await page.click(browser, 'Global (all drives)');
		assert.equal(await page.primaryButtonText(browser), 'Blocked');
		assert.equal(await page.button(browser, 'Blocked').isEnabled(), false);
		await browser
			.$('//*[@role="alert"]/p[normalize-space(.)="Choose a specific drive or switch scope to All drives"]')
			.waitForDisplayed({ timeout: WAIT.timeout });

		await page.click(browser, 'Drive scope');
		await page.click(browser, '/');
		assert.equal(await page.primaryButtonText(browser), 'Search');
		assert.equal(await browser.$('//*[@role="alert"]').isExisting(), false);
	});

	test('an empty folder scope blocks once Search was pressed, until the form is reset', async () => {
		const { browser } = program;
		await page.click(browser, 'Folder');
		assert.equal(await page.primaryButtonText(browser), 'Search');
		await page.click(browser, 'Search');
		assert.equal(await page.primaryButtonText(browser), 'Blocked');
		assert.equal(await page.statusText(browser), 'Search Status Bar - Empty');
		await browser
			.$('//*[@role="alert"]/p[normalize-space(.)="Folder scope requires at least one selected folder"]')
			.waitForDisplayed({ timeout: WAIT.timeout });

		await page.click(browser, 'Reset Form');
		assert.equal(await page.primaryButtonText(browser), 'Search');
		assert.equal(await browser.$('#query-input').getValue(), '');
	});

	test('a size it cannot read blocks, also from a filter file, and a fraction of a unit is read', async () => {
		const { browser, tree } = program;
		const file = join(tree, 'odd-size.ksearch');
		writeFileSync(file, JSON.stringify({ version: 1, filters: [{ type: 'size_gt', value: '1e3', unit: 'MB' }] }));
		answerNextFileDialog(file);
		await page.click(browser, 'Load Filter');
		await browser
			.$('//*[@role="alert"]/p[normalize-space(.)="Size must be a number of bytes, KB, MB or GB"]')
			.waitForDisplayed({ timeout: WAIT.timeout });
		assert.equal(await page.primaryButtonText(browser), 'Blocked');

		await page.click(browser, 'Advanced Filters');
		const min = browser.$('input[placeholder="Min"]');
		await min.waitForDisplayed(WAIT);
		assert.equal(await min.getValue(), '1e3');
		await min.setValue('1.5');
		await page.click(browser, 'Done');
		assert.equal(await browser.$('//*[@role="alert"]').isExisting(), false);

		await page.chooseFolderScope(browser, [join(tree, 'sizes')]);
		await page.click(browser, 'Search');
		await page.waitForSearchEnd(browser);
		assert.equal(await page.statusHeadline(browser), '1 result');
	});
});
