import type { SearchResult } from './search-result';
import { currentPathStyle, type PathStyle } from '../form/paths';
import { folderTextOf, groupKeyOf } from './tree';
import { grewFrom } from './grown-list';

/**
 * One match of a bucket. The same path may come back twice, so a list keys its rows by `key`
 * (the match's place in the results), never by path.
 */
export interface GroupEntry {
	key: number;
	result: SearchResult;
}

export interface GroupBucket {
	/** The matches' parent folder, as `groupKeyOf` gives it. */
	key: string;
	label: string;
	/** In the order of the results. */
	entries: GroupEntry[];
}

/** The matches grouped by parent folder; buckets in the order their first match occurs. */
export function groupResults(
	results: readonly SearchResult[],
	style: PathStyle = currentPathStyle()
): GroupBucket[] {
	return createResultGroupsCache(style)(results);
}

/**
 * groupResults, kept from one call to the next: while the matches only grow (as they do within a
 * run) a call groups just the new ones, so a progress batch costs its own size rather than every
 * path held again. Each call returns a new list; the buckets themselves are shared and grow in
 * place.
 */
export function createResultGroupsCache(style: PathStyle = currentPathStyle()) {
	let grouped: readonly SearchResult[] = [];
	let buckets = new Map<string, GroupBucket>();
	// Matches arrive folder by folder: one with the previous one's folder text has its key.
	let lastText: string | null = null;
	let lastKey = '';

	function add(result: SearchResult, index: number): void {
		const text = folderTextOf(result.path, style);
		const key = text !== null && text === lastText ? lastKey : groupKeyOf(result.path, style);
		lastText = text;
		lastKey = key;
		let bucket = buckets.get(key);
		if (!bucket) {
			bucket = { key, label: key, entries: [] };
			buckets.set(key, bucket);
		}
		bucket.entries.push({ key: index, result });
	}

	return function groups(results: readonly SearchResult[]): GroupBucket[] {
		if (!grewFrom(results, grouped)) {
			grouped = [];
			buckets = new Map();
			lastText = null;
		}
		for (let i = grouped.length; i < results.length; i += 1) add(results[i], i);
		grouped = results;
		return [...buckets.values()];
	};
}
