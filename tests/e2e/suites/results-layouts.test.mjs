// The three result layouts in the real window: the same matches in the tree, beside the focus
// panel and grouped by folder, and a context menu that stays inside the window.
import assert from 'node:assert/strict';
import { after, describe, test } from 'node:test';
import '../lib/dialog-answers.mjs';
import { useProgramWithTree } from '../lib/program.mjs';
import * as results from '../lib/results-page.mjs';
import * as page from '../lib/search-page.mjs';

const WAIT = { timeout: 20_000, interval: 50 };

function layoutTree() {
	const files = {
		'docs/kv-report.docx': 'a',
		'docs/kv-notes.txt': 'b',
		'docs/drafts/kv-plan.docx': 'c',
		'media/kv-song.mp3': 'd',
		'media/kv-clip.txt': 'e',
		'media/other.txt': 'f'
	};
	// Two long sections for the pinned header, found by a second search.
	for (const section of ['first', 'second']) {
		for (let i = 0; i < 60; i++) files[`sections/${section}/pin-${i}.txt`] = '';
	}
	return files;
}

describe('the focus and group layouts', () => {
	let program;
	// The layout is stored with the page and the suites share one profile: leave the tree.
	after(async () => {
		if (program.browser) await results.chooseLayout(program.browser, 'Default');
	});
	program = useProgramWithTree(layoutTree());

	test('a search for the matches, shown in the tree first', async () => {
		const { browser, tree } = program;
		await results.searchFolderByName(browser, 'kv-', tree);
		assert.equal(await page.statusHeadline(browser), '5 results');
		await browser.waitUntil(async () => (await page.treeRows(browser)).some((row) => row.path === '/'), {
			...WAIT,
			timeoutMsg: 'the tree shows no top node'
		});
	});

	test('the focus layout walks down from the top level, filters and goes back up', async () => {
		const { browser, tree } = program;
		await results.chooseLayout(browser, 'Focus');
		assert.equal(await results.focusTopBar(browser), 'Top level');
		assert.equal(await page.button(browser, 'Go to parent folder').isEnabled(), false);
		await results.waitForFocusPanel(browser, ['/']);

		// Down through the panel's folders to the searched folder, then into docs.
		const segments = tree.split('/').filter(Boolean);
		const panel = 'section[aria-label="Focus panel"]';
		await results.clickRow(browser, '/', 'left', panel);
		for (let i = 0; i < segments.length; i++) {
			const path = `/${segments.slice(0, i + 1).join('/')}`;
			await results.clickRow(browser, path, 'left', panel);
			await browser.waitUntil(async () => (await results.focusTopBar(browser)) === path, WAIT);
		}
		await results.waitForFocusPanel(browser, ['docs', 'media']);
		await results.clickRow(browser, `${tree}/docs`, 'left', panel);
		assert.equal(await results.focusTopBar(browser), `${tree}/docs`);
		await results.waitForFocusPanel(browser, ['drafts', 'kv-notes.txt', 'kv-report.docx']);

		const filter = await browser.$('input[placeholder="Search this folder"]');
		await filter.setValue('DOC');
		await results.waitForFocusPanel(browser, ['kv-report.docx']);
		await filter.setValue('xlsx');
		await results.waitForFocusPanel(browser, []);
		assert.match(await page.resultAreaText(browser), /No direct matches in this folder\./);

		// The filter text stays across folders: "doc" finds the docs folder one level up.
		await filter.setValue('doc');
		await page.click(browser, 'Go to parent folder');
		assert.equal(await results.focusTopBar(browser), tree);
		await results.waitForFocusPanel(browser, ['docs']);
		// A blank filter shows every entry again.
		await filter.setValue('  ');
		await results.waitForFocusPanel(browser, ['docs', 'media']);
	});

	test('Back from the top folder reaches the top level', async () => {
		const { browser } = program;
		for (;;) {
			const shown = await results.focusTopBar(browser);
			if (shown === 'Top level') break;
			await page.click(browser, 'Go to parent folder');
			await browser.waitUntil(async () => (await results.focusTopBar(browser)) !== shown, WAIT);
		}
		assert.equal(await page.button(browser, 'Go to parent folder').isEnabled(), false);
		await results.waitForFocusPanel(browser, ['/']);
	});

	test('the group layout lists every match under its folder', async () => {
		const { browser, tree } = program;
		await results.chooseLayout(browser, 'Group');
		let rows = [];
		await browser.waitUntil(async () => (rows = await results.groupRows(browser)).length === 8, {
			...WAIT,
			timeoutMsg: `group rows: ${JSON.stringify(rows)}`
		});
		// Buckets come in the order their first match arrived; compare each bucket's contents.
		const buckets = {};
		let current;
		for (const row of rows) {
			if ('header' in row) buckets[(current = row.header)] = { count: row.count, paths: [] };
			else buckets[current].paths.push(row.path);
		}
		for (const bucket of Object.values(buckets)) bucket.paths.sort();
		assert.deepEqual(buckets, {
			[`${tree}/docs`]: { count: 2, paths: [`${tree}/docs/kv-notes.txt`, `${tree}/docs/kv-report.docx`] },
			[`${tree}/docs/drafts`]: { count: 1, paths: [`${tree}/docs/drafts/kv-plan.docx`] },
			[`${tree}/media`]: { count: 2, paths: [`${tree}/media/kv-clip.txt`, `${tree}/media/kv-song.mp3`] }
		});
	});

	test('a context menu opened at the bottom-right corner stays 8 px inside, also after a resize', async () => {
		const { browser, tree } = program;
		// A right click whose pointer stands in the window's corner, on a real row.
		await browser.execute((path) => {
			const row = document.querySelector(`[aria-label="Grouped results"] button[title="${CSS.escape(path)}"]`);
			row.dispatchEvent(
				new MouseEvent('contextmenu', {
					bubbles: true,
					cancelable: true,
					clientX: innerWidth - 2,
					clientY: innerHeight - 2
				})
			);
		}, `${tree}/media/kv-song.mp3`);
		let menu;
		await browser.waitUntil(
			async () => {
				menu = await results.openMenu(browser);
				return menu && Math.round(menu.box.right) === menu.window.width - 8;
			},
			{ ...WAIT, timeoutMsg: `menu: ${JSON.stringify(menu)}` }
		);
		assert.deepEqual(menu.items, ['Preview', 'Open in File Manager']);
		assert.equal(Math.round(menu.box.bottom), menu.window.height - 8);

		const before = menu.window;
		await browser.setWindowSize(before.width - 200, before.height - 150);
		await browser.waitUntil(
			async () => {
				menu = await results.openMenu(browser);
				return menu.window.width < before.width && Math.round(menu.box.right) === menu.window.width - 8;
			},
			{ ...WAIT, timeoutMsg: `menu after resize: ${JSON.stringify(menu)}` }
		);
		assert.equal(Math.round(menu.box.bottom), menu.window.height - 8);

		await browser.keys('Escape');
		assert.deepEqual(await results.overlaysOpen(browser), { menu: false, dialog: false });
		await browser.setWindowSize(before.width, before.height);
	});

	test('the header of the section in view stays at the top, pushed up by the next one', async () => {
		const { browser } = program;
		await page.typeName(browser, 'pin-');
		await page.click(browser, 'Search');
		await page.waitForSearchEnd(browser);
		assert.equal(await page.statusHeadline(browser), '120 results');
		const pinned = () =>
			browser.execute(() => {
				const overlay = document.querySelector('[aria-label="Grouped results"] > [aria-hidden="true"]');
				return overlay && { label: overlay.querySelector('span').textContent, transform: overlay.style.transform };
			});
		let first;
		await browser.waitUntil(async () => (first = (await results.groupRows(browser))[0])?.count === 60, WAIT);
		assert.equal(await pinned(), null, 'a header is pinned over the first one at the top');

		// Rows are 30 px high: the first section holds rows 0 to 60, the second header is row 61.
		const scrollTo = (top) =>
			browser.execute((top) => {
				document.querySelector('[aria-label="Grouped results"] > div').scrollTop = top;
			}, top);
		await scrollTo(300);
		await browser.waitUntil(async () => (await pinned())?.label === first.header, {
			...WAIT,
			timeoutMsg: `pinned: ${JSON.stringify(await pinned())}`
		});
		assert.equal((await pinned()).transform, 'translateY(0px)');
		await scrollTo(61 * 30 - 12);
		await browser.waitUntil(async () => (await pinned())?.transform === 'translateY(-18px)', {
			...WAIT,
			timeoutMsg: `pinned: ${JSON.stringify(await pinned())}`
		});
		assert.equal((await pinned()).label, first.header);
	});
});
