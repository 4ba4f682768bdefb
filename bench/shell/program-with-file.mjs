// The frame of the local-file benchmarks: a sparse file in a fresh folder, the program's test
// executable started under WebKitWebDriver, and both gone again once the benchmark has run.
import { closeProgram, startDriver } from '../../tests/e2e/lib/driver.mjs';
import { programPid } from '../../tests/e2e/lib/processes.mjs';
import { makeSparseFile, makeTree, removeTree } from '../../tests/e2e/lib/tree.mjs';

/**
 * Makes a sparse file of `bytes` bytes named `name` (`head` at its start), starts the program
 * and calls `run({ browser, pid, file, url })`, with `url` the file's asset URL as the page
 * writes it.
 */
export async function withProgramAndFile(name, bytes, head, run) {
	const root = makeTree({});
	const file = makeSparseFile(root, name, bytes, head);
	const driver = await startDriver();
	let browser;
	try {
		browser = await driver.open();
		const pid = programPid();
		const url = await browser.execute((path) => window.__KELVO_BRIDGE__.convertFileSrc(path), file);
		await run({ browser, pid, file, url });
	} finally {
		if (browser) await closeProgram(browser);
		await driver.stop();
		removeTree(root);
	}
}
