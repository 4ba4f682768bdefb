// The group layout draws its buckets through one virtual list: each bucket becomes a header row
// followed by its entries, and the header of the bucket at the top of the view is pinned there.
import type { SearchResult } from './results/search-result';
import type { GroupBucket } from './results/groups';

export type GroupListRow =
	| { kind: 'header'; key: string; bucket: GroupBucket; bucketIndex: number }
	| { kind: 'entry'; key: string; result: SearchResult; bucketIndex: number };

export interface GroupList {
	rows: GroupListRow[];
	/** The row index of each bucket's header. */
	headerRows: number[];
}

export function buildGroupList(buckets: readonly GroupBucket[]): GroupList {
	const rows: GroupListRow[] = [];
	const headerRows: number[] = [];
	// Bucket keys are distinct, entry paths need not be (the same match may come back twice), so
	// an entry is keyed by its place in the results, which stays put while a run appends.
	buckets.forEach((bucket, bucketIndex) => {
		headerRows.push(rows.length);
		rows.push({ kind: 'header', key: `h${bucket.key}`, bucket, bucketIndex });
		for (const entry of bucket.entries) {
			rows.push({ kind: 'entry', key: `e${entry.key}`, result: entry.result, bucketIndex });
		}
	});
	return { rows, headerRows };
}

/**
 * Where the pinned header stands: the bucket of the first row in view, and how far it is pushed
 * up (≤ 0 px) as the next bucket's header scrolls into its place.
 */
export function pinnedHeader(
	list: GroupList,
	firstVisibleRow: number,
	scrollOffset: number,
	headerHeight: number,
	rowOffset: (row: number) => number
): { bucketIndex: number; shift: number } | null {
	const row = list.rows[Math.min(Math.max(firstVisibleRow, 0), list.rows.length - 1)];
	if (!row) return null;
	const next = list.headerRows[row.bucketIndex + 1];
	const shift = next === undefined ? 0 : Math.min(0, rowOffset(next) - scrollOffset - headerHeight);
	return { bucketIndex: row.bucketIndex, shift };
}
