// The drive a path belongs to, which owns its column of scan counts.

import type { DriveKeyOf } from '../drive-key-of';
import { currentPathStyle, normalizeTreePath } from '../form/paths';

export const OTHER_DRIVE = 'Other';

function windowsDriveKey(path: string): string {
	const match = /^([A-Za-z]):/.exec(path.replaceAll('/', '\\'));
	return match ? `${match[1].toUpperCase()}:\\` : OTHER_DRIVE;
}

/** The run's roots by their names, from "/" down: a node is a root or lies on the way to one. */
class RootNames {
	isRoot = false;
	readonly below = new Map<string, RootNames>();

	add(root: string): void {
		let node: RootNames = this;
		// A normalized path is "/" or "/" and names joined by single slashes.
		for (const name of root === '/' ? [] : root.slice(1).split('/')) {
			let next = node.below.get(name);
			if (!next) node.below.set(name, (next = new RootNames()));
			node = next;
		}
		node.isRoot = true;
	}
}

/**
 * The longest root holding the path at a folder boundary (/home2/x is not under /home), found by
 * following the path's names down from "/" only as far as some root goes. A path costs the depth
 * of the roots, neither the number of roots (a run may have tens of thousands of target folders)
 * nor its own depth (a folder deep down a chain of nested folders has a path of many thousands).
 */
function posixDriveKey(path: string, roots: RootNames): string {
	if (path === '') return OTHER_DRIVE;
	const folder = normalizeTreePath(path, 'posix');
	let node = roots;
	let rootEnd = roots.isRoot ? 1 : -1;
	for (let start = 1; start < folder.length && node.below.size > 0; ) {
		const slash = folder.indexOf('/', start);
		const end = slash === -1 ? folder.length : slash;
		const next = node.below.get(folder.slice(start, end));
		if (!next) break;
		node = next;
		if (node.isRoot) rootEnd = end;
		start = end + 1;
	}
	return rootEnd === -1 ? OTHER_DRIVE : folder.slice(0, rootEnd);
}

/**
 * Windows: the path's drive letter in capitals with ":\" (c:/x and C: both give C:\), else "Other".
 * POSIX: the mounted file system holding the path, among `roots` (the run's own targets together
 * with the listed drive roots, so a key exists before the drive list has arrived), else "Other".
 */
export function driveKeysAmong(roots: readonly string[], style = currentPathStyle()): DriveKeyOf {
	if (style === 'windows') return windowsDriveKey;
	const names = new RootNames();
	for (const root of roots) if (root !== '') names.add(normalizeTreePath(root, 'posix'));
	return (path) => posixDriveKey(path, names);
}

/** The drive key of one path; a run looks up many through `driveKeysAmong`. */
export function driveKeyOf(
	path: string,
	roots: readonly string[] = [],
	style = currentPathStyle()
): string {
	return driveKeysAmong(roots, style)(path);
}
