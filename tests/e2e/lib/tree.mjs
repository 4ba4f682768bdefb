// Temporary folder trees made by a test and removed when it ends.
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';

/** Makes the files (relative path → content) under a fresh folder; returns its path. */
export function makeTree(files) {
	const root = mkdtempSync(join(tmpdir(), 'kelvo-e2e-'));
	for (const [relative, content] of Object.entries(files)) {
		const path = join(root, relative);
		mkdirSync(dirname(path), { recursive: true });
		writeFileSync(path, content);
	}
	return root;
}

export function removeTree(root) {
	rmSync(root, { recursive: true, force: true });
}
