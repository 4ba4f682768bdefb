import type { SearchResult } from './search-result';
import { currentPathStyle, type PathStyle } from '../form/paths';
import { folderTextOf, groupKeyOf } from './tree';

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
	const buckets = new Map<string, GroupBucket>();
	// Matches arrive folder by folder: one with the previous one's folder text has its key.
	let lastText: string | null = null;
	let lastKey = '';
	results.forEach((result, index) => {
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
	});
	return [...buckets.values()];
}
