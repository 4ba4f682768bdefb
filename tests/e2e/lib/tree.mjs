// Temporary folder trees made by a test and removed when it ends.
import { closeSync, ftruncateSync, mkdirSync, mkdtempSync, openSync, rmSync, writeFileSync, writeSync } from 'node:fs';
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

/**
 * Makes a sparse file of `bytes` bytes under `root`: `head` at its start and a hole after it, so
 * a file of gigabytes takes no room and no time to make. Returns its path.
 */
export function makeSparseFile(root, name, bytes, head = Buffer.alloc(0)) {
	const path = join(root, name);
	const fd = openSync(path, 'w');
	try {
		writeSync(fd, head);
		ftruncateSync(fd, bytes);
	} finally {
		closeSync(fd);
	}
	return path;
}

/**
 * Writes a file of `size` bytes of which only `pieces` ({ at, data }) hold anything but zeros:
 * the zeros between them are holes, which take no room on disk and no time to write.
 */
export function writeSparseFile(path, pieces, size) {
	const fd = openSync(path, 'w');
	try {
		for (const { at, data } of pieces) writeSync(fd, data, 0, data.length, at);
		ftruncateSync(fd, size);
	} finally {
		closeSync(fd);
	}
	return path;
}

export function removeTree(root) {
	rmSync(root, { recursive: true, force: true });
}
