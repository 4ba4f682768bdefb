// Context menus and previews in the real window: text heads of small, huge, empty and missing
// files, a folder of 800 entries, one Escape for everything, and revealing in the file manager.
import assert from 'node:assert/strict';
import { realpathSync, rmSync } from 'node:fs';
import { describe, test } from 'node:test';
import '../lib/dialog-answers.mjs';
import { recordedCalls, recordPrograms } from '../lib/recording-programs.mjs';
import { useProgramWithTree } from '../lib/program.mjs';
import * as results from '../lib/results-page.mjs';
import * as page from '../lib/search-page.mjs';

recordPrograms(['gdbus', 'xdg-open']);

const WAIT = { timeout: 20_000, interval: 50 };
const HEAD_BYTES = 256 * 1024;

const UTF8_TEXT = 'Grüße aus Köln — 日本語のテキスト — 🎉 emoji\nzweite Zeile ✓\n';
const HTML_SOURCE = '<h1 id="injected-heading">Title</h1><img src="x" onerror="window.__injected = 1">\n';
// 50 MB of numbered lines: the preview must show the first ones, and only a head of them.
const LOG_LINE = (n) => `${String(n).padStart(8, '0')} INFO request handled in 12 ms\n`;
function bigLog() {
	const lines = [];
	for (let n = 0, size = 0; size < 50 * 1024 * 1024; n++) {
		lines.push(LOG_LINE(n));
		size += LOG_LINE(n).length;
	}
	return lines.join('');
}

function previewTree() {
	const files = {
		'pv-utf8.txt': UTF8_TEXT,
		'pv-big.log': bigLog(),
		'pv-page.html': HTML_SOURCE,
		'pv-empty.txt': '',
		'pv-gone.txt': 'removed before it is previewed',
		'pv-data.bin': 'x',
		'pv-many/pv-inside.txt': 'x'
	};
	// 800 entries in all: 300 folders and 500 files, whose names do not match the search.
	for (let i = 0; i < 300; i++) files[`pv-many/dir-${String(i).padStart(3, '0')}/.keep`] = '';
	for (let i = 0; i < 499; i++) files[`pv-many/file-${String(i).padStart(3, '0')}.dat`] = '';
	return files;
}

describe('context menus and previews', () => {
	const program = useProgramWithTree(previewTree());
	let root;

	async function openPreviewOf(name) {
		await results.clickRow(program.browser, `${root}/${name}`, 'right');
		await results.chooseMenuItem(program.browser, 'Preview');
		return results.waitForPreview(program.browser);
	}

	async function closeWithEscape() {
		await program.browser.keys('Escape');
		assert.deepEqual(await results.overlaysOpen(program.browser), { menu: false, dialog: false });
	}

	test('a search for the files, shown in the tree down to the searched folder', async () => {
		const { browser, tree } = program;
		root = realpathSync(tree);
		await results.searchFolderByName(browser, 'pv-', root);
		assert.equal(await page.statusHeadline(browser), '7 results');
		rmSync(`${root}/pv-gone.txt`);

		const segments = root.split('/').filter(Boolean);
		for (let i = 1; i <= segments.length; i++) {
			await page.toggleFolderRow(browser, `/${segments.slice(0, i).join('/')}`);
		}
		await results.resultRow(browser, `${root}/pv-utf8.txt`).waitForDisplayed(WAIT);
	});

	test('a left click on a file row opens the file menu like a right click; Escape closes it', async () => {
		const { browser } = program;
		await results.clickRow(browser, `${root}/pv-utf8.txt`, 'left');
		assert.deepEqual((await results.openMenu(browser)).items, ['Preview', 'Open in File Manager']);
		await closeWithEscape();
	});

	test('a multi-byte UTF-8 text shows whole and exact', async () => {
		const shown = await openPreviewOf('pv-utf8.txt');
		assert.equal(shown.title, 'pv-utf8.txt');
		assert.equal(shown.path, `${root}/pv-utf8.txt`);
		assert.equal(shown.pre, UTF8_TEXT);
		assert.doesNotMatch(shown.body, /Only the beginning/);
		await closeWithEscape();
	});

	test('a 50 MB log shows only its head, and says so', async () => {
		const shown = await openPreviewOf('pv-big.log');
		assert.ok(shown.pre.startsWith(LOG_LINE(0) + LOG_LINE(1)), shown.pre.slice(0, 120));
		assert.ok(shown.pre.length <= HEAD_BYTES, `${shown.pre.length} characters shown`);
		assert.ok(shown.pre.length > HEAD_BYTES - LOG_LINE(0).length);
		assert.match(shown.body, /Only the beginning of this file is shown\./);
		await closeWithEscape();
	});

	test('an HTML file shows as its source, never as markup', async () => {
		const { browser } = program;
		const shown = await openPreviewOf('pv-page.html');
		assert.equal(shown.pre, HTML_SOURCE);
		assert.equal(await browser.execute(() => document.getElementById('injected-heading')), null);
		assert.equal(await browser.execute(() => window.__injected ?? null), null);
		await closeWithEscape();
	});

	test('an empty file shows an empty block; a file removed since the search shows why it cannot', async () => {
		const empty = await openPreviewOf('pv-empty.txt');
		assert.equal(empty.pre, '');
		assert.equal(empty.body, '');
		await closeWithEscape();

		const gone = await openPreviewOf('pv-gone.txt');
		assert.equal(gone.pre, null);
		assert.equal(gone.body, 'Failed to read file (404)');
		await closeWithEscape();

		const unsupported = await openPreviewOf('pv-data.bin');
		assert.equal(unsupported.body, 'This file type is not supported for preview yet.');
		await closeWithEscape();
	});

	test('a folder of 800 entries previews 500 of them, folders first, each group by name', async () => {
		const { browser } = program;
		await results.clickRow(browser, `${root}/pv-many`, 'right');
		await results.chooseMenuItem(browser, 'Preview');
		const shown = await results.waitForPreview(browser);
		assert.equal(shown.title, 'Folder Preview: pv-many');
		assert.equal(shown.path, `${root}/pv-many`);
		const names = shown.rows.map((row) => row.name);
		assert.equal(names.length, 500);
		const folders = names.filter((name) => name.startsWith('dir-'));
		assert.ok(folders.length > 0, 'no folder among the entries');
		assert.deepEqual(names.slice(0, folders.length), folders, 'a file came before a folder');
		const files = names.slice(folders.length);
		assert.deepEqual(folders, [...folders].sort());
		assert.deepEqual(files, [...files].sort());
		assert.ok(shown.rows.every((row) => row.isDir === row.name.startsWith('dir-')));
	});

	test('"Open in Files" reveals the folder and leaves its preview open; one Escape closes preview and menu', async () => {
		const { browser } = program;
		const before = recordedCalls().length;
		await page.click(browser, 'Open in Files');
		await browser.waitUntil(async () => recordedCalls().length > before, {
			...WAIT,
			timeoutMsg: 'no file manager was started'
		});
		assert.deepEqual(recordedCalls().at(-1), ['xdg-open', `${root}/pv-many`]);
		assert.equal((await results.overlaysOpen(browser)).dialog, true);

		// A menu opened beside the preview: the same Escape closes both.
		await browser.execute((path) => {
			const row = document.querySelector(`section[aria-label="Results"] button[title="${CSS.escape(path)}"]`);
			row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 40, clientY: 40 }));
		}, `${root}/pv-utf8.txt`);
		assert.deepEqual(await results.overlaysOpen(browser), { menu: true, dialog: true });
		await closeWithEscape();
	});

	test('"Open in File Manager" shows a file selected through the bus and opens a folder', async () => {
		const { browser } = program;
		const before = recordedCalls().length;
		await results.clickRow(browser, `${root}/pv-utf8.txt`, 'right');
		await results.chooseMenuItem(browser, 'Open in File Manager');
		await results.clickRow(browser, `${root}/pv-many`, 'right');
		await results.chooseMenuItem(browser, 'Open in File Manager');
		await browser.waitUntil(async () => recordedCalls().length >= before + 2, {
			...WAIT,
			timeoutMsg: `calls: ${JSON.stringify(recordedCalls())}`
		});
		const calls = recordedCalls().slice(before);
		const fileUri = `file://${root.split('/').map(encodeURIComponent).join('/')}/pv-utf8.txt`;
		assert.deepEqual(
			calls.find((call) => call[0] === 'gdbus'),
			[
				'gdbus', 'call', '--session', '--dest', 'org.freedesktop.FileManager1',
				'--object-path', '/org/freedesktop/FileManager1',
				'--method', 'org.freedesktop.FileManager1.ShowItems', `['${fileUri}']`, ''
			]
		);
		assert.deepEqual(calls.find((call) => call[0] === 'xdg-open'), ['xdg-open', `${root}/pv-many`]);
		assert.deepEqual(await results.overlaysOpen(browser), { menu: false, dialog: false });
	});
});
