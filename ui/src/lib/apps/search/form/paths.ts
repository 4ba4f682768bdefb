// Path helpers in the two styles the page knows. The Windows style keys folders with "/" and shows
// them with backslashes; the POSIX style keeps paths as they are, where a backslash is an ordinary
// character of a name and must never become a separator.
// Every helper takes the style from the shell's platform unless a caller (a test) names it.

import { platform, type Platform } from '$lib/shell/bridge';
import {
	FOLDER_ROOT_EXCLUSIONS,
	POSIX_FOLDER_ROOT_EXCLUSIONS,
	POSIX_SYSTEM_ROOT_EXCLUSIONS,
	SYSTEM_ROOT_EXCLUSIONS
} from './search-form';
import { dedupeTrimmed, trimWhiteSpace } from './text';

export type PathStyle = 'windows' | 'posix';

export function pathStyleOf(name: Platform): PathStyle {
	return name === 'windows' ? 'windows' : 'posix';
}

export function currentPathStyle(): PathStyle {
	return pathStyleOf(platform());
}

const POSIX_ROOT = '/';
const WINDOWS_SYSTEM_ROOT = 'C:\\';

/** A folder name joined to a root: C:\ + Windows → C:\Windows; / + proc → /proc. */
export function joinFolderName(root: string, name: string, style = currentPathStyle()): string {
	const trimmed = trimWhiteSpace(root);
	if (style === 'posix') return `${trimmed.replace(/\/+$/, '')}/${name}`;
	return `${trimmed.replace(/[/\\]+$/, '')}\\${name}`;
}

function isWindowsSystemRoot(root: string): boolean {
	const folded = trimWhiteSpace(root).replaceAll('/', '\\').toUpperCase();
	return folded === 'C:\\' || folded === 'C:';
}

function isPosixRoot(root: string): boolean {
	return normalizeTreePath(trimWhiteSpace(root), 'posix') === POSIX_ROOT;
}

/** The root that holds the operating system, exactly as the list holds it. */
export function pickSystemRoot(roots: readonly string[], style = currentPathStyle()): string {
	const isSystemRoot = style === 'posix' ? isPosixRoot : isWindowsSystemRoot;
	return (
		roots.find(isSystemRoot) ?? roots[0] ?? (style === 'posix' ? POSIX_ROOT : WINDOWS_SYSTEM_ROOT)
	);
}

/** The folders a search skips unless the user changes the list: per drive root, then the system's own. */
export function defaultExcludedFolders(roots: readonly string[], style = currentPathStyle()): string[] {
	const cleaned = dedupeTrimmed(roots);
	if (cleaned.length === 0) return [];
	const [perRoot, perSystem] =
		style === 'posix'
			? [POSIX_FOLDER_ROOT_EXCLUSIONS, POSIX_SYSTEM_ROOT_EXCLUSIONS]
			: [FOLDER_ROOT_EXCLUSIONS, SYSTEM_ROOT_EXCLUSIONS];
	const systemRoot = pickSystemRoot(cleaned, style);
	return dedupeTrimmed([
		...cleaned.flatMap((root) => perRoot.map((name) => joinFolderName(root, name, style))),
		...perSystem.map((name) => joinFolderName(systemRoot, name, style))
	]);
}

/**
 * The key under which the result tree and the intent scans hold a folder.
 * Windows: backslashes become "/", runs collapse, one trailing "/" goes (C:\ → C:).
 * POSIX: absolute, runs of "/" collapsed, no trailing "/", the root itself "/".
 */
export function normalizeTreePath(path: string, style = currentPathStyle()): string {
	// Most paths come in this form already; each is looked at for every progress batch that names
	// it, and down a deep tree a copy of each would cost its whole length again.
	if (isTreePath(path, style)) return path;
	if (style === 'windows') return path.replaceAll('\\', '/').replace(/\/+/g, '/').replace(/\/$/, '');
	if (path === '') return '';
	const collapsed = `/${path}`.replace(/\/+/g, '/');
	return collapsed.length > 1 ? collapsed.replace(/\/$/, '') : collapsed;
}

function isTreePath(path: string, style: PathStyle): boolean {
	if (path.includes('//') || (path.length > 1 && path.endsWith('/'))) return false;
	return style === 'windows' ? !path.includes('\\') && path !== '/' : path.startsWith('/');
}

/** A path as the user reads it: with backslashes in the Windows style, unchanged in the POSIX style. */
export function displayPath(path: string, style = currentPathStyle()): string {
	return style === 'windows' ? path.replaceAll('/', '\\') : path;
}

/**
 * The absolute path the back end is given for a tree key, drive key or picked folder. The back end
 * resolves anything else against its own working folder: a bare "C:" names the current folder of
 * drive C, not its root, and a POSIX key must keep its leading "/".
 */
export function toBackendPath(path: string, style = currentPathStyle()): string {
	if (style === 'posix') return normalizeTreePath(path, 'posix');
	const windowsPath = displayPath(path, 'windows');
	return /^[A-Za-z]:$/.test(windowsPath) ? `${windowsPath}\\` : windowsPath;
}

const LINE_BREAK = /[\r\n]/;

/**
 * Folders picked in a dialog appended to a folder list. The form stores folder lists one folder a
 * line, so a folder whose path holds a line break could only come back as other, wrong folders:
 * it is left out, with a console line saying so.
 */
export function mergePickedFolders(current: readonly string[], picked: readonly string[]): string[] {
	const storable = picked.filter((folder) => {
		if (!LINE_BREAK.test(folder)) return true;
		console.warn('Folder skipped: its path holds a line break:', JSON.stringify(folder));
		return false;
	});
	return dedupeTrimmed([...current, ...storable]);
}
