// Copy-on-write edits of the state's folder maps and result list. Each returns a new value (or
// the same one when nothing changes), so a raw state member is replaced, never edited in place.

import { normalizeTreePath } from '../form/paths';
import type { FolderSet } from './search-state';
import type { SearchResult } from '../results/search-result';

export const emptyFolderSet: FolderSet = Object.freeze({});

/** The set with the tree paths of `paths` added; paths that normalise to nothing are skipped. */
export function withFolders(set: FolderSet, paths: Iterable<string>): FolderSet {
	let next: Record<string, true> | null = null;
	for (const path of paths) {
		const key = normalizeTreePath(path);
		if (!key || Object.hasOwn(next ?? set, key)) continue;
		next ??= { ...set };
		next[key] = true;
	}
	return next ?? set;
}

/** The set without the tree paths of `paths`. */
export function withoutFolders(set: FolderSet, paths: Iterable<string>): FolderSet {
	let next: Record<string, true> | null = null;
	for (const path of paths) {
		const key = normalizeTreePath(path);
		if (!key || !Object.hasOwn(next ?? set, key)) continue;
		next ??= { ...set };
		delete next[key];
	}
	return next ?? set;
}

const noPaths: readonly string[] = Object.freeze([]);
const pathsBySet = new WeakMap<FolderSet, readonly string[]>();

/**
 * The tree paths of a set, as the same list for as long as the set is the same value and as one
 * shared list when it is empty: the result tree is derived from these lists, and a new but equal
 * list would rebuild it for 10,000 matches.
 */
export function folderPathsOf(set: FolderSet | null): readonly string[] {
	if (set === null || isEmptySet(set)) return noPaths;
	let paths = pathsBySet.get(set);
	if (!paths) {
		paths = Object.keys(set);
		pathsBySet.set(set, paths);
	}
	return paths;
}

export function hasFolder(set: FolderSet, treePath: string): boolean {
	return Object.hasOwn(set, treePath);
}

export function isEmptySet(set: object): boolean {
	for (const key in set) if (Object.hasOwn(set, key)) return false;
	return true;
}

/**
 * `results` with `entries` appended up to `max`. A path already held (or repeated within the
 * entries) is skipped: views key rows by path, and two names that decode to the same text would
 * otherwise break a keyed list.
 */
export function appendResultsCapped(
	results: readonly SearchResult[],
	entries: readonly SearchResult[],
	max: number
): readonly SearchResult[] {
	if (entries.length === 0 || results.length >= max) return results;
	const seen = new Set<string>();
	for (const result of results) seen.add(result.path);
	const next = results.slice();
	for (const entry of entries) {
		if (next.length >= max) break;
		if (seen.has(entry.path)) continue;
		seen.add(entry.path);
		next.push(entry);
	}
	return next.length === results.length ? results : next;
}
