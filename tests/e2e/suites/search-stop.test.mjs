// Stopping a streaming search part-way over a large tree.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import '../lib/dialog-answers.mjs';
import { closeProgramAndDriver, startDriver } from '../lib/driver.mjs';
import { makeDeepTree, removeDeepTree } from '../lib/large-tree.mjs';
import * as page from '../lib/search-page.mjs';

const WAIT = { timeout: 30_000, interval: 20 };

/**
 * Presses Stop from inside the page the moment the status shows the first matches: a press
 * through the driver would wait its turn behind the page's drawing of the search, which may
 * outlast the search itself.
 */
function pressStopOnFirstMatches(browser) {
	return browser.execute(() => {
		const panel = document.querySelector('aside[aria-label="Search Builder"]');
		const observer = new MutationObserver(() => {
			const status = document.querySelector('[aria-label="Search status"] p')?.textContent.trim() ?? '';
			if (!/^Streaming: scanned \d+ folders, [1-9]\d* results?$/.test(status)) return;
			const stop = panel?.querySelector('button');
			if (stop?.textContent.trim() !== 'Stop') return;
			observer.disconnect();
			window.__kelvoStopPressedAt = status;
			stop.click();
		});
		observer.observe(document.body, { subtree: true, childList: true, characterData: true });
	});
}

describe('Stop during a streaming search', () => {
	let driver;
	let browser;
	let deep;

	before(async () => {
		// Nearly 2,000 levels, each a round of the search: seconds of searching on a fast machine.
		deep = makeDeepTree({ chains: 20, depth: 1900, needleEvery: 10 });
		driver = await startDriver();
		browser = await driver.open();
	});

	after(async () => {
		await closeProgramAndDriver(browser, driver);
		if (deep) removeDeepTree(deep.root);
	});

	test('keeps the partial results and the duration until the stop', async () => {
		await page.waitForSearchApp(browser);
		await page.setSearchMode(browser, 'streaming');
		await page.typeName(browser, 'needle');
		await page.chooseFolderScope(browser, [deep.root]);
		await pressStopOnFirstMatches(browser);
		await page.click(browser, 'Search');

		await browser.waitUntil(
			async () =>
				(await browser.execute(() => window.__kelvoStopPressedAt ?? null)) !== null &&
				(await page.primaryButtonText(browser)) === 'Search',
			{ ...WAIT, timeoutMsg: 'the search was not stopped' }
		);

		const headline = await page.statusHeadline(browser);
		const kept = Number(/^(\d+) results?$/.exec(headline)?.[1]);
		assert.ok(kept > 0 && kept < deep.needles, `results after the stop: ${headline} of ${deep.needles}`);
		const duration = await page.durationBox(browser);
		assert.equal(duration.title, 'Last search duration');
		assert.notEqual(duration.text, '--');

		// Late messages of the stopped run change nothing: the count and the duration stay.
		await sleep(1500);
		assert.equal(await page.statusHeadline(browser), headline);
		assert.deepEqual(await page.durationBox(browser), duration);
		// The tree's view may still be on its way on a busy machine: its rows show once it is.
		await browser.waitUntil(async () => (await page.treeRows(browser)).length > 0, {
			...WAIT,
			timeoutMsg: 'the tree shows no rows'
		});
	});
});
