// Filter files in the real window: a form that uses every field is loaded, saved through the
// save dialog and checked on disk, then loaded again into a reset form and saved once more;
// files that list tens of thousands of folders, shown, edited and searched; and names typed into
// the real GTK save dialog.
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { answerNextFileDialog, dialogAnswerTaken, forgetDialogAnswer } from '../lib/dialog-answers.mjs';
import { answerGtkQuestion, saveInGtkDialog } from '../lib/gtk-dialog.mjs';
import { useProgramWithTree } from '../lib/program.mjs';
import * as page from '../lib/search-page.mjs';
import { windowExists } from '../lib/x-window.mjs';

const WAIT = { timeout: 20_000, interval: 50 };

/** A profile exactly as the page writes one: every form field in use, rows in the form's order. */
function fullProfile(tree) {
	return {
		version: 1,
		filters: [
			{ type: 'name_contains', value: 'report' },
			{ type: 'extension', value: '.txt' },
			{ type: 'extension', value: '.md' },
			{ type: 'path_contains', value: 'src' },
			{ type: 'path_contains', value: 'docs' },
			{ type: 'path_prefix', value: tree },
			{ type: 'drive', value: 'ALL' },
			{ type: 'subfolder', value: `${tree}/a\n${tree}/b "quoted"` },
			{ type: 'exclude_path_prefix', value: `${tree}/a/skip\n${tree}/b/old` },
			{ type: 'file_only' },
			{ type: 'hidden' },
			{ type: 'readonly' },
			{ type: 'size_gt', value: '10', unit: 'KB' },
			{ type: 'size_lt', value: '2', unit: 'MB' },
			{ type: 'modified_range', value: '2024-01-01', value2: '2024-12-31' },
			{ type: 'created_after', value: '2023-05-01' }
		]
	};
}

describe('saving and loading a filter file', () => {
	const program = useProgramWithTree({ 'a/.keep': '', 'b "quoted"/.keep': '' });

	async function saveTo(path) {
		answerNextFileDialog(path);
		await page.click(program.browser, 'Save Filter');
		await program.browser.waitUntil(() => dialogAnswerTaken() && existsSync(path), {
			...WAIT,
			timeoutMsg: `nothing was saved to ${path}`
		});
		// The answer is read before the file is written: wait until the write is whole.
		await program.browser.waitUntil(() => readFileSync(path, 'utf8').endsWith('}'), WAIT);
		return readFileSync(path, 'utf8');
	}

	async function loadFrom(path) {
		answerNextFileDialog(path);
		await page.click(program.browser, 'Load Filter');
		await program.browser.waitUntil(() => dialogAnswerTaken(), WAIT);
	}

	async function queryValue() {
		return (await program.browser.$('#query-input')).getValue();
	}

	test('a loaded form saves to the same two-space JSON, and comes back whole after a reset', async () => {
		const { browser, tree } = program;
		await page.waitForSearchApp(browser);
		const written = JSON.stringify(fullProfile(tree), null, 2);
		const original = join(tree, 'every-field.ksearch');
		writeFileSync(original, written);

		await loadFrom(original);
		await browser.waitUntil(async () => (await queryValue()) === 'report', {
			...WAIT,
			timeoutMsg: 'the loaded name did not reach the form'
		});

		const saved = join(tree, 'saved', 'kelvo-filter.ksearch');
		assert.equal(await saveTo(saved), written);

		await page.click(browser, 'Reset Form');
		await browser.waitUntil(async () => (await queryValue()) === '', WAIT);
		assert.notEqual(await saveTo(join(tree, 'reset.ksearch')), written);

		await loadFrom(saved);
		await browser.waitUntil(async () => (await queryValue()) === 'report', WAIT);
		// The scope's list draws its rows once it knows its size, a frame after the form changed.
		await browser.waitUntil(async () => (await page.scopeFolders(browser)).length > 0, WAIT);
		assert.deepEqual(await page.scopeFolders(browser), [`${tree}/a`, `${tree}/b "quoted"`]);

		await page.click(browser, 'Advanced Filters');
		const value = (selector) => browser.$(selector).getValue();
		await browser.$('#ext-input').waitForDisplayed(WAIT);
		assert.equal(await value('#ext-input'), '.txt, .md');
		assert.equal(await value('#path-contains-input'), 'src, docs');
		assert.equal(await value('#path-prefix-input'), tree);
		assert.equal(await value('input[placeholder="Min"]'), '10');
		assert.equal(await value('input[placeholder="Max"]'), '2');
		await page.click(browser, 'Done');

		// Whatever the form holds goes back into the file: the same text means every field came back.
		assert.equal(await saveTo(join(tree, 'again.ksearch')), written);
	});

	test('a file that is no filter file leaves the form as it was', async () => {
		const { browser, tree } = program;
		const broken = join(tree, 'broken.ksearch');
		writeFileSync(broken, JSON.stringify({ version: '1', filters: [] }));
		await loadFrom(broken);
		// The status line shows only during a search, so the failure also opens a native message.
		await browser.waitUntil(() => windowExists('Load Filter'), {
			...WAIT,
			timeoutMsg: 'no message window titled "Load Filter" appeared'
		});
		assert.equal(await queryValue(), 'report');
	});
});

describe('a filter file that lists many folders', () => {
	const program = useProgramWithTree({ 'searched/.keep': '' });

	/** The folders a list shows in the rows it has in the document. */
	function drawnFolders(browser, label) {
		return browser.execute(
			(label) => [...document.querySelectorAll(`[aria-label="${label}"] li`)].map((row) => row.textContent.trim()),
			label
		);
	}

	/**
	 * Waits until the list shows the folder. Found by text in the page: the list draws only the rows
	 * in view and replaces them as it scrolls, so an element found from here could be gone by the
	 * time it is used.
	 */
	async function waitForFolder(browser, label, folder) {
		await browser.waitUntil(async () => (await drawnFolders(browser, label)).includes(folder), {
			...WAIT,
			timeoutMsg: `${folder} did not come into view in the list "${label}"`
		});
	}

	async function removeFolder(browser, label, folder) {
		await waitForFolder(browser, label, folder);
		await browser.execute(
			(label, folder) =>
				[...document.querySelectorAll(`[aria-label="${label}"] li`)]
					.find((row) => row.textContent.trim() === folder)
					.querySelector('button')
					.click(),
			label,
			folder
		);
		await browser.waitUntil(async () => !(await drawnFolders(browser, label)).includes(folder), WAIT);
	}

	/** Loads a profile of these rows, named `name`, and waits until the name field shows it. */
	async function loadRows(name, filters) {
		const path = join(program.tree, `${name}.ksearch`);
		writeFileSync(path, JSON.stringify({ version: 1, filters: [{ type: 'name_contains', value: name }, ...filters] }));
		answerNextFileDialog(path);
		await page.click(program.browser, 'Load Filter');
		await program.browser.waitUntil(async () => (await program.browser.$('#query-input').getValue()) === name, {
			...WAIT,
			timeoutMsg: `${name} was not loaded`
		});
	}

	async function scrollToEnd(browser, label) {
		await browser.execute((label) => {
			const list = document.querySelector(`[aria-label="${label}"]`);
			list.scrollTop = list.scrollHeight;
		}, label);
	}

	async function savedFilters(name) {
		const path = join(program.tree, name);
		answerNextFileDialog(path);
		await page.click(program.browser, 'Save Filter');
		await program.browser.waitUntil(() => existsSync(path) && readFileSync(path, 'utf8').endsWith('}'), {
			...WAIT,
			timeoutMsg: `nothing was saved to ${path}`
		});
		return JSON.parse(readFileSync(path, 'utf8')).filters;
	}

	// Short paths that need not exist, so 40,000 of them fit in the largest file the program loads.
	const folders = Array.from({ length: 40_000 }, (_, i) => `/k/${i}`);

	test('40,000 chosen and excluded folders are drawn a screenful at a time, and each can be reached and removed', async () => {
		const { browser } = program;
		await page.waitForSearchApp(browser);
		const list = folders.join('\n');
		await loadRows('many-folders', [
			{ type: 'drive', value: 'ALL' },
			{ type: 'subfolder', value: list },
			{ type: 'exclude_path_prefix', value: list },
			{ type: 'file_only' }
		]);
		await waitForFolder(browser, 'Selected folders', '/k/0');
		const scope = await drawnFolders(browser, 'Selected folders');
		assert.ok(scope.length < 100, `${scope.length} rows of the scope are in the document`);
		await scrollToEnd(browser, 'Selected folders');
		await removeFolder(browser, 'Selected folders', '/k/39999');

		await page.click(browser, 'Advanced Filters');
		await page.click(browser, 'Edit');
		await waitForFolder(browser, 'Excluded folders', '/k/0');
		const excluded = await drawnFolders(browser, 'Excluded folders');
		assert.ok(excluded.length < 100, `${excluded.length} rows of the excluded folders are in the document`);
		await scrollToEnd(browser, 'Excluded folders');
		await removeFolder(browser, 'Excluded folders', '/k/39999');
		// The excluded-folder dialog's "Done" is the later one, above the Advanced Filters dialog's.
		const dones = await browser.$$('//button[normalize-space(.)="Done"]');
		await dones[dones.length - 1].click();
		await page.click(browser, 'Done');

		const saved = await savedFilters('edited.ksearch');
		const kept = folders.slice(0, -1).join('\n');
		assert.equal(saved.find((row) => row.type === 'subfolder').value, kept);
		assert.equal(saved.find((row) => row.type === 'exclude_path_prefix').value, kept);
	});

	test('a search over 5,000 chosen folders ends and counts every folder', async () => {
		const { browser, tree } = program;
		await page.setSearchMode(browser, 'streaming');
		const searched = Array.from({ length: 5_000 }, (_, i) => join(tree, 'searched', String(i)));
		for (const folder of searched) mkdirSync(folder);
		await loadRows('nothing-is-named-this', [
			{ type: 'drive', value: 'ALL' },
			{ type: 'subfolder', value: searched.join('\n') },
			{ type: 'file_only' }
		]);
		await page.click(browser, 'Search');
		await page.waitForSearchEnd(browser);
		await browser.waitUntil(async () => (await page.statusText(browser)).includes('Total scanned: 5000 folders'), {
			...WAIT,
			timeoutMsg: 'the scanned folders were not all counted'
		});
	});
});

describe('the native save dialog', () => {
	const program = useProgramWithTree({ 'taken.ksearch': 'old' });

	/** Waits until the file holds a whole profile, as the page writes it. */
	async function savedProfile(path) {
		await program.browser.waitUntil(
			() => existsSync(path) && readFileSync(path, 'utf8').endsWith('}'),
			{ ...WAIT, timeoutMsg: `no profile was saved to ${path}` }
		);
		return JSON.parse(readFileSync(path, 'utf8'));
	}

	test('a name typed without the extension is saved with the filter\'s extension', async () => {
		const { browser, tree } = program;
		forgetDialogAnswer();
		await page.waitForSearchApp(browser);
		await page.click(browser, 'Save Filter');
		await saveInGtkDialog('Save Filter', join(tree, 'my-filter'));

		assert.equal((await savedProfile(join(tree, 'my-filter.ksearch'))).version, 1);
		assert.equal(existsSync(join(tree, 'my-filter')), false);
	});

	test('replacing is asked about the name with the extension; declining goes back to the dialog', async () => {
		const { browser, tree } = program;
		forgetDialogAnswer();
		await page.click(browser, 'Save Filter');
		// Only "taken.ksearch" exists, so a question comes up only about the name with the extension.
		await saveInGtkDialog('Save Filter', join(tree, 'taken'));
		await answerGtkQuestion('Replace File', 'Escape');
		await saveInGtkDialog('Save Filter', join(tree, 'taken'));
		assert.equal(readFileSync(join(tree, 'taken.ksearch'), 'utf8'), 'old');
		await answerGtkQuestion('Replace File', 'Return');

		assert.equal((await savedProfile(join(tree, 'taken.ksearch'))).version, 1);
		assert.equal(existsSync(join(tree, 'taken')), false);
	});
});
