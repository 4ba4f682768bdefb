// The drive a path belongs to, which owns its column of scan counts.

import { currentPathStyle, normalizeTreePath } from '../form/paths';

export const OTHER_DRIVE = 'Other';

function windowsDriveKey(path: string): string {
	const match = /^([A-Za-z]):/.exec(path.replaceAll('/', '\\'));
	return match ? `${match[1].toUpperCase()}:\\` : OTHER_DRIVE;
}

/** A drive key for each path a run reports, looked up among roots prepared once for the run. */
export type DriveKeyOf = (path: string) => string;

/**
 * The longest root holding the path at a folder boundary (/home2/x is not under /home): the path
 * itself, then each folder above it, up to "/". A run may have tens of thousands of target
 * folders among its roots, so a path costs its depth, not the number of roots.
 */
function posixDriveKey(path: string, roots: ReadonlySet<string>): string {
	if (path === '') return OTHER_DRIVE;
	let folder = normalizeTreePath(path, 'posix');
	for (;;) {
		if (roots.has(folder)) return folder;
		if (folder === '/') return OTHER_DRIVE;
		const slash = folder.lastIndexOf('/');
		folder = slash === 0 ? '/' : folder.slice(0, slash);
	}
}

/**
 * Windows: the path's drive letter in capitals with ":\" (c:/x and C: both give C:\), else "Other".
 * POSIX: the mounted file system holding the path, among `roots` (the run's own targets together
 * with the listed drive roots, so a key exists before the drive list has arrived), else "Other".
 */
export function driveKeysAmong(roots: readonly string[], style = currentPathStyle()): DriveKeyOf {
	if (style === 'windows') return windowsDriveKey;
	const normalized = new Set(
		roots.filter((root) => root !== '').map((root) => normalizeTreePath(root, 'posix'))
	);
	return (path) => posixDriveKey(path, normalized);
}

/** The drive key of one path; a run looks up many through `driveKeysAmong`. */
export function driveKeyOf(
	path: string,
	roots: readonly string[] = [],
	style = currentPathStyle()
): string {
	return driveKeysAmong(roots, style)(path);
}
