// Searching a chain of nested folders that goes deeper than a path can name: every file down the
// chain is found and every folder counted, in the modes that send the folders on as they go,
// although what they send is far more than the page takes in one go; and a folder down there
// previews its entries.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import '../lib/dialog-answers.mjs';
import { closeProgramAndDriver, startDriver } from '../lib/driver.mjs';
import { makeDeepTree, removeDeepTree } from '../lib/large-tree.mjs';
import * as results from '../lib/results-page.mjs';
import * as page from '../lib/search-page.mjs';

const WAIT = { timeout: 60_000, interval: 100 };
// Two characters a level: the deepest folders lie past 8,000 bytes, twice what a path given to one
// system call may hold, and the folder lists the search sends add up to some 30 MB.
const DEPTH = 4001;
const NEEDLE_EVERY = 500;

/** The path of the folder `levels` deep in the chain. */
function chainFolder(deep, levels) {
	return `${deep.root}/chain-0${'/d'.repeat(levels)}`;
}

/** Folder scope with this folder alone: the scope keeps the folders of earlier searches. */
async function scopeTo(browser, folder) {
	for (const shown of await page.scopeFolders(browser)) {
		if (shown !== folder) await page.click(browser, 'Remove selected folder');
	}
	await page.chooseFolderScope(browser, [folder]);
}

async function search(browser, mode, name, folder) {
	await page.setSearchMode(browser, mode);
	await page.typeName(browser, name);
	await scopeTo(browser, folder);
	await page.click(browser, 'Search');
	await browser.waitUntil(async () => (await page.primaryButtonText(browser)) === 'Search', {
		...WAIT,
		timeoutMsg: 'the search did not end'
	});
}

/** The group list's headers, each with the paths of its rows. */
async function groups(browser, count) {
	let rows = [];
	await browser.waitUntil(async () => (rows = await results.groupRows(browser)).length === count, {
		...WAIT,
		timeoutMsg: `group rows: ${rows.length}`
	});
	const buckets = new Map();
	let current;
	for (const row of rows) {
		if ('header' in row) buckets.set((current = row.header), []);
		else buckets.get(current).push(row.path);
	}
	return buckets;
}

describe('A chain of nested folders deeper than a path can name', () => {
	let driver;
	let browser;
	let deep;

	before(async () => {
		deep = makeDeepTree({ chains: 1, depth: DEPTH, needleEvery: NEEDLE_EVERY });
		driver = await startDriver();
		browser = await driver.open();
		await page.waitForSearchApp(browser);
	});

	after(async () => {
		await closeProgramAndDriver(browser, driver);
		if (deep) removeDeepTree(deep.root);
	});

	test('streaming and batch searches find every file and count every folder', async () => {
		// The root, the chain's own folder and its levels.
		const folders = DEPTH + 2;
		for (const mode of ['streaming', 'batch']) {
			await results.chooseLayout(browser, 'Default');
			await search(browser, mode, 'needle', deep.root);
			assert.equal(await page.statusHeadline(browser), `${deep.needles} results`, mode);
			// The count moves to its value over a few frames.
			let status = '';
			await browser.waitUntil(
				async () => (status = await page.statusText(browser)).includes(`Total scanned: ${folders} folders`),
				{ ...WAIT, timeoutMsg: `${mode}: ${status}` }
			);
		}

		await results.chooseLayout(browser, 'Group');
		const buckets = await groups(browser, 2 * deep.needles);
		const expected = new Map();
		for (let n = 0; n < deep.needles; n += 1) {
			const folder = chainFolder(deep, n * NEEDLE_EVERY + 1);
			expected.set(folder, [`${folder}/needle-${n}.txt`]);
		}
		assert.deepEqual(buckets, expected);
	});

	test('a folder past the path limit previews its entries', async () => {
		const parent = chainFolder(deep, DEPTH - 1);
		const deepest = chainFolder(deep, DEPTH);
		await results.chooseLayout(browser, 'Group');
		await page.click(browser, 'Folders');
		await search(browser, 'streaming', 'd', parent);
		assert.deepEqual(await groups(browser, 2), new Map([[parent, [deepest]]]));

		await results.clickRow(browser, deepest, 'right', '[aria-label="Grouped results"]');
		await results.chooseMenuItem(browser, 'Preview');
		const preview = await results.waitForPreview(browser);
		assert.equal(preview.path, deepest);
		assert.deepEqual(preview.rows, [{ name: `needle-${deep.needles - 1}.txt`, isDir: false }]);
		await browser.keys('Escape');
	});
});
