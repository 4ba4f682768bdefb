// The frame of the local-file benchmarks: a sparse file in a fresh folder, the program's test
// executable started under WebKitWebDriver, and both gone again once the benchmark has run.
import { realpathSync } from 'node:fs';
import { basename, dirname } from 'node:path';
import { closeProgram, startDriver } from '../../tests/e2e/lib/driver.mjs';
import { inPreview, waitForPreviewWindow } from '../../tests/e2e/lib/preview-view.mjs';
import { programPid } from '../../tests/e2e/lib/processes.mjs';
import * as results from '../../tests/e2e/lib/results-page.mjs';
import * as page from '../../tests/e2e/lib/search-page.mjs';
import { makeSparseFile, makeTree, removeTree } from '../../tests/e2e/lib/tree.mjs';

/**
 * Makes a sparse file of `bytes` bytes named `name` (`head` at its start), starts the program
 * and calls `run({ browser, pid, file })`.
 */
export async function withProgramAndFile(name, bytes, head, run) {
	const root = makeTree({});
	const file = makeSparseFile(root, name, bytes, head);
	const driver = await startDriver();
	let browser;
	try {
		browser = await driver.open();
		const pid = programPid();
		await run({ browser, pid, file });
	} finally {
		if (browser) await closeProgram(browser);
		await driver.stop();
		removeTree(root);
	}
}

/**
 * Finds `file` by its name, previews it from its result row and waits until the preview's page
 * has shown it. Resolves with the file's path as the results name it, what the preview shows
 * and `url`, the file's asset URL as the preview's page writes it: only that page may fetch the
 * file, and only while its preview is open (the page's own fetches are refused).
 */
export async function openPreviewOfFile(browser, file) {
	const path = realpathSync(file);
	await results.searchFolderByName(browser, basename(path), dirname(path));
	await page.openFolderRowsDownTo(browser, dirname(path));
	const shown = await results.previewFile(browser, path);
	await waitForPreviewWindow(browser);
	// The file the preview was opened for, from its own address, so the URL is the one it may read.
	const url = await inPreview(browser, () =>
		browser.execute(() => `asset://localhost/${encodeURIComponent(new URL(location.href).searchParams.get('path'))}`)
	);
	if (!url) throw new Error(`no preview of ${path} is open`);
	return { path, shown, url };
}
