// A temporary tree that takes a streaming search long enough to be stopped part-way. The search
// reaches a folder by its full path, so deep folders cost it more and more: a few chains of
// nested folders, a file worth finding every few levels. Making and removing the tree steps one
// level at a time from the current folder instead, so neither pays for the depth.
import { mkdirSync, mkdtempSync, readdirSync, rmdirSync, unlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/** Runs `work` with `folder` as the current folder, and goes back afterwards whatever happens. */
function inFolder(folder, work) {
	const back = process.cwd();
	process.chdir(folder);
	try {
		return work();
	} finally {
		process.chdir(back);
	}
}

/**
 * `chains` chains of `depth` nested folders named "d" (two characters a level, so the deepest
 * path stays well under the system's path limit) under one fresh folder; every `needleEvery`-th
 * level holds a file "needle-<n>.txt". Returns the root and the number of needles.
 */
export function makeDeepTree({ chains, depth, needleEvery }) {
	const root = mkdtempSync(join(tmpdir(), 'kelvo-e2e-deep-'));
	let needles = 0;
	for (let c = 0; c < chains; c++) {
		const chain = join(root, `chain-${c}`);
		mkdirSync(chain);
		inFolder(chain, () => {
			for (let level = 0; level < depth; level++) {
				mkdirSync('d');
				process.chdir('d');
				if (level % needleEvery === 0) {
					writeFileSync(`needle-${needles}.txt`, '');
					needles += 1;
				}
			}
		});
	}
	return { root, needles };
}

/** Removes a folder and its files, which are all plain files. */
function removeFlatFolder(name) {
	try {
		rmdirSync(name);
	} catch (error) {
		if (error.code !== 'ENOTEMPTY') throw error;
		for (const file of readdirSync(name)) unlinkSync(join(name, file));
		rmdirSync(name);
	}
}

function enterIfThere(name) {
	try {
		process.chdir(name);
		return true;
	} catch (error) {
		if (error.code === 'ENOENT') return false;
		throw error;
	}
}

/**
 * Removes a tree made by makeDeepTree: down each chain to its deepest folder, then back up
 * removing one level at a time (Node's recursive removal runs out of stack on it, and rm walks
 * the depth again for every level).
 */
export function removeDeepTree(root) {
	inFolder(root, () => {
		for (const chain of readdirSync('.')) {
			process.chdir(chain);
			// Not by listing each level: a listing stamps the folder's access time, one more write
			// for each of thousands of folders.
			let levels = 0;
			while (enterIfThere('d')) levels += 1;
			for (; levels > 0; levels -= 1) {
				process.chdir('..');
				removeFlatFolder('d');
			}
			process.chdir('..');
			removeFlatFolder(chain);
		}
	});
	rmdirSync(root);
}
