// Batch and intent-explorer searches in the real window.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import '../lib/dialog-answers.mjs';
import { useProgramWithTree } from '../lib/program.mjs';
import * as page from '../lib/search-page.mjs';

const WAIT = { timeout: 20_000, interval: 50 };

/** Opens every folder from the top node down to `path`, as a user clicking through the tree. */
async function openDownTo(browser, path) {
	const segments = path.split('/').filter(Boolean);
	for (let i = 1; i <= segments.length; i++) {
		const folder = `/${segments.slice(0, i).join('/')}`;
		const row = await waitForRow(browser, folder);
		if (row.open !== 'true') await page.toggleFolderRow(browser, folder);
	}
}

/**
 * Waits until the tree shows a row for `path` of which `predicate` holds, and gives it. The row
 * may lie out of view: in intent mode an opened folder lists every folder it holds, and the
 * temporary folder above the test's own may hold many.
 */
async function waitForRow(browser, path, predicate = () => true) {
	let found;
	await browser.waitUntil(
		async () => {
			if (!(await page.scrollTreeTowards(browser, path))) return false;
			found = (await page.treeRows(browser)).find((r) => r.path === path);
			return found !== undefined && predicate(found);
		},
		{ ...WAIT, timeoutMsg: `no such row for ${path}` }
	);
	return found;
}

describe('a batch search', () => {
	const files = {};
	for (let g = 0; g < 40; g++) {
		for (let l = 0; l < 25; l++) files[`group-${g}/leaf-${l}/${l === 0 ? 'target' : 'other'}-${g}.txt`] = '';
	}
	const program = useProgramWithTree(files);

	test('shows its results only once it has ended', async () => {
		const { browser, tree } = program;
		await page.waitForSearchApp(browser);
		await page.setSearchMode(browser, 'batch');
		await page.typeName(browser, 'target');
		await page.chooseFolderScope(browser, [tree]);

		// Watch every change of the page while the search runs: no row may be drawn while the
		// primary button still reads Stop.
		await browser.execute(() => {
			const seen = { stop: false, rowsWhileSearching: false, statuses: [] };
			window.__batchWatch = seen;
			const check = () => {
				const searching = document.querySelector('aside button')?.textContent.trim() === 'Stop';
				if (!searching) return;
				seen.stop = true;
				const status = document.querySelector('[aria-label="Search status"] p')?.textContent.trim();
				if (status && !seen.statuses.includes(status)) seen.statuses.push(status);
				const area = document.querySelector('section[aria-label="Results"]')?.children[1];
				if (area?.querySelector('[title]')) seen.rowsWhileSearching = true;
			};
			window.__batchObserver = new MutationObserver(check);
			window.__batchObserver.observe(document.body, { subtree: true, childList: true, characterData: true });
		});
		await page.click(browser, 'Search');
		await page.waitForSearchEnd(browser);
		const seen = await browser.execute(() => {
			window.__batchObserver.disconnect();
			return window.__batchWatch;
		});

		assert.equal(seen.stop, true, 'the search was never seen running');
		assert.equal(seen.rowsWhileSearching, false, `rows were drawn during the run: ${JSON.stringify(seen)}`);
		assert.ok(
			seen.statuses.some((s) => /^Batch: scanned \d+ folders, 40 results$/.test(s)),
			`the run's progress was not seen: ${seen.statuses.join(' | ')}`
		);
		assert.equal(await page.statusHeadline(browser), '40 results');
		await browser.waitUntil(async () => (await page.treeRows(browser)).length > 0, {
			...WAIT,
			timeoutMsg: 'no rows after the run'
		});
	});
});

describe('an intent-explorer search', () => {
	const program = useProgramWithTree({
		'top-report.txt': 'a',
		'docs/a-report.txt': 'b',
		'docs/inner/b-report.txt': 'c'
	});

	test('scans one level, scans a folder when it is opened and marks an empty one', async () => {
		const { browser, tree } = program;
		mkdirSync(join(tree, 'hollow'));
		await page.waitForSearchApp(browser);
		await page.setSearchMode(browser, 'intent');
		await page.typeName(browser, 'report');
		await page.chooseFolderScope(browser, [tree]);
		await page.click(browser, 'Search');
		await page.waitForSearchEnd(browser);

		// Only the target's own level: its match, and its subfolders as folders still to scan.
		assert.equal(await page.statusHeadline(browser), '1 result');
		await openDownTo(browser, tree);
		await waitForRow(browser, `${tree}/top-report.txt`);
		await waitForRow(browser, `${tree}/docs`, (row) => row.isDir && !row.empty);
		const before = (await page.treeRows(browser)).map((row) => row.path);
		assert.ok(!before.includes(`${tree}/docs/a-report.txt`));

		await page.toggleFolderRow(browser, `${tree}/hollow`);
		await waitForRow(browser, `${tree}/hollow`, (row) => row.empty && !row.scanning);

		await page.toggleFolderRow(browser, `${tree}/docs`);
		await waitForRow(browser, `${tree}/docs/a-report.txt`);
		await waitForRow(browser, `${tree}/docs/inner`, (row) => row.isDir);
		assert.equal(await page.statusHeadline(browser), '2 results');
		// Opening another folder lets the empty one go.
		const after = (await page.treeRows(browser)).map((row) => row.path);
		assert.ok(!after.includes(`${tree}/hollow`), `rows: ${after.join(', ')}`);
		assert.ok(!after.includes(`${tree}/docs/inner/b-report.txt`));
	});
});
