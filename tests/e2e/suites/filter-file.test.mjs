// Filter files in the real window: a form that uses every field is loaded, saved through the
// save dialog and checked on disk, then loaded again into a reset form and saved once more; and
// names typed into the real GTK save dialog.
import assert from 'node:assert/strict';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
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
