import { describe, expect, it } from 'vitest';
import type { SearchResult } from '../controller/search-state';
import { groupResults } from './groups';

const match = (path: string): SearchResult => ({
	name: path.split(/[\\/]/).pop() ?? '',
	path,
	is_dir: false,
	size: 0,
	modified: '0'
});

describe('groupResults', () => {
	it('groups by parent folder, buckets in order of first occurrence, entries in result order', () => {
		const results = ['C:\\a\\1', 'C:\\2', 'C:\\a\\3', 'D:\\b\\4', 'C:\\5'].map(match);
		expect(
			groupResults(results, 'windows').map(({ key, label, entries }) => [
				key,
				label,
				entries.map((entry) => entry.result.name)
			])
		).toEqual([
			['C:/a', 'C:/a', ['1', '3']],
			['C:', 'C:', ['2', '5']],
			['D:/b', 'D:/b', ['4']]
		]);
	});

	it('gives a path that comes twice two distinct entry keys', () => {
		const [bucket] = groupResults([match('/a/x'), match('/a/x')], 'posix');
		expect(bucket.key).toBe('/a');
		expect(bucket.entries.map((entry) => entry.key)).toEqual([0, 1]);
	});
});
