// The drive a path belongs to, which owns its column of scan counts.

import { currentPathStyle, normalizeTreePath } from '../form/paths';

export const OTHER_DRIVE = 'Other';

function windowsDriveKey(path: string): string {
	const match = /^([A-Za-z]):/.exec(path.replaceAll('/', '\\'));
	return match ? `${match[1].toUpperCase()}:\\` : OTHER_DRIVE;
}

function containsPosix(root: string, path: string): boolean {
	return root === '/' || path === root || path.startsWith(`${root}/`);
}

/** The longest root holding the path at a folder boundary: /home2/x is not under /home. */
function posixDriveKey(path: string, roots: readonly string[]): string {
	if (path === '') return OTHER_DRIVE;
	const key = normalizeTreePath(path, 'posix');
	let best: string | null = null;
	for (const root of roots) {
		if (root === '') continue;
		const normalized = normalizeTreePath(root, 'posix');
		if (containsPosix(normalized, key) && (best === null || normalized.length > best.length)) {
			best = normalized;
		}
	}
	return best ?? OTHER_DRIVE;
}

/**
 * Windows: the path's drive letter in capitals with ":\" (c:/x and C: both give C:\), else "Other".
 * POSIX: the mounted file system holding the path, among `roots` (the run's own targets together
 * with the listed drive roots, so a key exists before the drive list has arrived), else "Other".
 */
export function driveKeyOf(
	path: string,
	roots: readonly string[] = [],
	style = currentPathStyle()
): string {
	return style === 'windows' ? windowsDriveKey(path) : posixDriveKey(path, roots);
}
