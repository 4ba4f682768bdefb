import { describe, expect, it } from 'vitest';
import type { SearchResult } from './results/search-result';
import { buildGroupList, pinnedHeader } from './group-rows';
import { groupResults } from './results/groups';

const match = (path: string): SearchResult => ({
	name: path.split('/').pop() ?? '',
	path,
	is_dir: false,
	size: 0,
	modified: '0'
});

describe('buildGroupList', () => {
	it('puts each bucket header before its entries, with distinct keys for repeated paths', () => {
		const list = buildGroupList(
			groupResults(['/a/x', '/b/y', '/a/x', '/a/z', '/a/x'].map(match), 'posix')
		);
		expect(list.rows.map((row) => (row.kind === 'header' ? `# ${row.bucket.key}` : row.result.path))).toEqual([
			'# /a',
			'/a/x',
			'/a/x',
			'/a/z',
			'/a/x',
			'# /b',
			'/b/y'
		]);
		expect(list.headerRows).toEqual([0, 5]);
		const keys = list.rows.map((row) => row.key);
		expect(new Set(keys).size).toBe(keys.length);
	});
});

describe('pinnedHeader', () => {
	// Two buckets: header at row 0 with 3 entries, header at row 4 with 2 entries; rows 30 px.
	const list = buildGroupList(groupResults(['/a/1', '/a/2', '/a/3', '/b/4', '/b/5'].map(match), 'posix'));
	const offset = (row: number) => row * 30;

	it.each([
		// first row in view, scroll offset → bucket, shift
		[1, 40, 0, 0],
		[3, 95, 0, -5],
		[3, 119, 0, -29],
		[4, 120, 1, 0],
		[6, 170, 1, 0]
	])('row %i at offset %i pins bucket %i shifted %i px', (row, scroll, bucketIndex, shift) => {
		expect(pinnedHeader(list, row, scroll, 30, offset)).toEqual({ bucketIndex, shift });
	});

	it('pins nothing in an empty list', () => {
		expect(pinnedHeader(buildGroupList([]), 0, 0, 30, offset)).toBeNull();
	});
});
