// One running program for a whole suite, beside a temporary folder tree for it to search.
import { after, before } from 'node:test';
import { closeProgramAndDriver, startDriver } from './driver.mjs';
import { makeTree, removeTree } from './tree.mjs';

/**
 * Before the suite's tests: makes the files (relative path → content) under a fresh folder and
 * starts the program. After them: closes the program and removes the folder. The returned
 * object's `browser` and `tree` are set once the suite's tests run.
 */
export function useProgramWithTree(files) {
	const program = { browser: undefined, tree: undefined };
	let driver;
	before(async () => {
		program.tree = makeTree(files);
		driver = await startDriver();
		program.browser = await driver.open();
	});
	after(async () => {
		await closeProgramAndDriver(program.browser, driver);
		if (program.tree) removeTree(program.tree);
	});
	return program;
}
