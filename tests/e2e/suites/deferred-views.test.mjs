import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, test } from 'node:test';
import { useProgramWithTree } from '../lib/program.mjs';

// Views the first screen does not show are chunks of their own, loaded on first use or in idle
// time after start. A view whose load failed is loaded again when it is next opened, by the
// same import() of the same URL, so the engine has to ask for that URL afresh.
describe('views loaded after start', () => {
	const program = useProgramWithTree({});

	const dialog = (name) => program.browser.$(`[role="dialog"][aria-label="${name}"]`);

	async function open(buttonSelector, dialogName) {
		await (await program.browser.$(buttonSelector)).click();
		// The view's chunk may still be on its way when the button is pressed.
		await (await dialog(dialogName)).waitForDisplayed();
		await program.browser.keys('Escape');
	}

	test('add no module preload to the page: a failed one would stand for every later import', async () => {
		await open('button[aria-label="Open app picker"]', 'Applications');
		await open('button=Advanced Filters', 'Advanced Filters');
		const announced = await program.browser.executeAsync((done) => {
			fetch('/')
				.then((response) => response.text())
				.then((startPage) =>
					done(
						[...document.querySelectorAll('link[rel="modulepreload"]')]
							.map((link) => new URL(link.href).pathname)
							// Route nodes are SvelteKit's own, loaded by its start.
							.filter((path) => !path.includes('/nodes/') && !startPage.includes(`href="${path}"`))
					)
				);
		});
		assert.deepEqual(announced, []);
	});

	test('an import that failed is fetched afresh by the next import of the same URL', async () => {
		const path = join(program.tree, 'late.mjs');
		const url = await program.browser.execute((path) => window.__KELVO_BRIDGE__.convertFileSrc(path, 'asset'), path);
		const importFromPage = () =>
			program.browser.executeAsync((url, done) => {
				import(url).then(
					(module) => done({ ok: true, value: module.value }),
					(error) => done({ ok: false, reason: String(error) })
				);
			}, url);

		assert.deepEqual(await importFromPage(), { ok: false, reason: 'TypeError: Importing a module script failed.' });
		writeFileSync(path, 'export const value = 42;\n');
		assert.deepEqual(await importFromPage(), { ok: true, value: 42 });
	});
});
