// Previews of files built to take a preview down, each in the real window: pictures and videos
// whose frames, scans or sizes cost far more than their bytes, a text whose direction changes at
// every third character, PDF pages whose cost hides where a page's budget may not look, and an
// ordinary preview whose page then takes memory without end. Whether a preview shows, is refused
// or is stopped, the page answers all the while; once Escape has closed it the page is the same
// process showing the same search, the program grew by less than a user may suffer, and nothing
// of the preview is left at work.
import assert from 'node:assert/strict';
import { realpathSync } from 'node:fs';
import { join } from 'node:path';
import { before, beforeEach, describe, test } from 'node:test';
import { bringRowIntoView, HOSTILE_PREVIEWS, previewCase, resultsView } from '../lib/hostile-previews.mjs';
import { cpuSecondsOf, isRunning, webProcessPid } from '../lib/processes.mjs';
import { useProgramWithTree } from '../lib/program.mjs';
import * as results from '../lib/results-page.mjs';
import * as page from '../lib/search-page.mjs';

// Bounds of what a user may suffer from a preview, not speed targets: the page answers within
// 2 s throughout, Escape closes the preview within 5 s, and the program with all its processes
// grows by less than 1.5 GiB.
const ANSWER_LIMIT_MS = 2000;
const CLOSE_LIMIT_MS = 5000;
const GROWTH_LIMIT_MIB = 1536;
// A preview that has neither shown, nor been refused or stopped by then is closed while at work.
const WATCH_MS = 20_000;

/**
 * Waits until the process `pid` has ended, or has used under a tenth of a second of processor in
 * a whole second, by 2 s after the close it was left by.
 */
async function goesQuiet(browser, pid, what) {
	let quiet = null; // when, and at what processor time, the quiet second began
	let used = 0;
	await browser.waitUntil(
		() => {
			try {
				const now = performance.now();
				const cpu = cpuSecondsOf(pid);
				quiet ??= { at: now, cpu, first: cpu };
				used = cpu - quiet.first;
				if (cpu - quiet.cpu >= 0.1) quiet = { ...quiet, at: now, cpu };
				return !isRunning(pid) || now - quiet.at >= 1000;
			} catch {
				return true; // gone
			}
		},
		{ timeout: 3000, interval: 100, timeoutMsg: `${what} still works after the close: ${used.toFixed(2)} s of processor meanwhile` }
	);
}

describe('previews of files built to take a preview down', () => {
	const program = useProgramWithTree({});
	let root;

	before(() => {
		for (const hostile of HOSTILE_PREVIEWS) hostile.make(join(program.tree, hostile.name));
	});

	// A test that failed with its preview open leaves it to be closed here, not to fail the next.
	beforeEach(async () => {
		if (root && (await results.overlaysOpen(program.browser)).dialog) await program.browser.keys('Escape');
	});

	test('a search for the files, shown in the tree down to their folder', async () => {
		const { browser, tree } = program;
		root = realpathSync(tree);
		await results.searchFolderByName(browser, 'hp-', root);
		assert.equal(await page.statusHeadline(browser), `${HOSTILE_PREVIEWS.length} results`);
		await page.openFolderRowsDownTo(browser, root);
		await bringRowIntoView(browser, `${root}/${HOSTILE_PREVIEWS[0].name}`);
	});

	for (const hostile of HOSTILE_PREVIEWS) {
		test(`${hostile.name} (${hostile.kind}): the page answers while it is previewed, and Escape leaves the search as it was and nothing of the preview at work`, async (t) => {
			const { browser } = program;
			await bringRowIntoView(browser, `${root}/${hostile.name}`);
			const view = await resultsView(browser);
			const seen = await previewCase(browser, root, hostile, { limitMs: WATCH_MS, answerLimitMs: ANSWER_LIMIT_MS, closeLimitMs: CLOSE_LIMIT_MS });
			t.diagnostic(
				`${hostile.name}: ${seen.settledAs}; longest answer ${seen.longestMs.toFixed(0)} ms; grew ${seen.memory.total.toFixed(0)} MiB in all, ` +
					`the preview's process ${seen.memory.preview.toFixed(0)} MiB; closed in ${seen.closeMs?.toFixed(0) ?? '-'} ms`
			);

			assert.equal(seen.pageEnded, false, "the page's process was ended");
			assert.equal(webProcessPid(), seen.pagePid, "the page's process was ended");
			assert.equal(seen.failure, undefined, 'the driver failed');
			assert.equal(seen.frozen, false, `the page left a call unanswered for ${ANSWER_LIMIT_MS} ms while ${hostile.name} was previewed`);
			// Tried once the preview showed: null when there was no preview's page to run it in.
			if (seen.ran !== undefined) assert.equal(seen.ran, true, 'the preview has no page of its own to run the script in');
			assert.notEqual(seen.closeMs, null, `Escape did not close the preview within ${CLOSE_LIMIT_MS} ms`);
			assert.deepEqual(await resultsView(browser), view, 'the search is not shown as it was');
			assert.ok(seen.memory.total < GROWTH_LIMIT_MIB, `the program's processes grew by ${seen.memory.total.toFixed(0)} MiB`);
			// A preview the page refused before opening one has no process: then nothing may be left
			// at work in the page's.
			if (seen.previewPid) await goesQuiet(browser, seen.previewPid, "the preview's process");
			else await goesQuiet(browser, seen.pagePid, "the page's process");
		});
	}
});
