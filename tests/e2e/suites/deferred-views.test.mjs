import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useProgramWithTree } from '../lib/program.mjs';

// Views the first screen does not show are chunks of their own, loaded on first use or in idle
// time after start. A view whose load failed is loaded again when it is next opened, by the
// same import() of the same URL, which this web view asks for afresh unless a module preload of
// that URL failed before: so the page announces none. (The page may import only its own files,
// so a failed import cannot be made here on purpose.)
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
});
