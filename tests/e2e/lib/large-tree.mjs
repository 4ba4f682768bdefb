// A temporary tree that takes a streaming search long enough to be stopped part-way. The search
// walks the tree one level per round, so depth, not size, is what makes it last: a few chains of
// nested folders, a file worth finding every few levels.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

/**
 * `chains` chains of `depth` nested folders named "d" (two characters a level, so the deepest
 * path stays well under the system's path limit) under one fresh folder; every `needleEvery`-th
 * level holds a file "needle-<n>.txt". Returns the root and the number of needles.
 */
export function makeDeepTree({ chains, depth, needleEvery }) {
	const root = mkdtempSync(join(tmpdir(), 'kelvo-e2e-deep-'));
	let needles = 0;
	for (let c = 0; c < chains; c++) {
		let folder = join(root, `chain-${c}`);
		mkdirSync(folder);
		for (let level = 0; level < depth; level++) {
			folder = join(folder, 'd');
			mkdirSync(folder);
			if (level % needleEvery === 0) {
				writeFileSync(join(folder, `needle-${needles}.txt`), '');
				needles += 1;
			}
		}
	}
	return { root, needles };
}

/** Removes a tree made by makeDeepTree; Node's own recursive removal runs out of stack on it. */
export function removeDeepTree(root) {
	execFileSync('rm', ['-rf', '--', root]);
}
