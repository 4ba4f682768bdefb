import type { SearchResult } from '../controller/search-state';
import { currentPathStyle, type PathStyle } from '../form/paths';
import { groupKeyOf } from './tree';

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
	results.forEach((result, index) => {
		const key = groupKeyOf(result.path, style);
		let bucket = buckets.get(key);
		if (!bucket) {
			bucket = { key, label: key, entries: [] };
			buckets.set(key, bucket);
		}
		bucket.entries.push({ key: index, result });
	});
	return [...buckets.values()];
}
