import { describe, expect, it } from 'vitest';
import type { SearchResult } from './search-result';
import { createResultGroupsCache, groupResults } from './groups';
import { groupKeyOf } from './tree';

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

	// Runs of matches in one folder reuse the folder's key: neighbours that only look alike must not.
	it.each([
		['posix', ['/a/b/x', '/a/b/y', '/a/bc/z', '/a//b/w', '/a/b/', '/a/b/v', '/x', '/y', 'rel/x']],
		['windows', ['C:\\a\\x', 'C:/a/y', 'C:\\a\\', 'C:\\a\\z', 'C:\\x', 'C:/y', 'D:']]
	] as const)('keys every match of a run by its own folder (%s)', (style, paths) => {
		const keys = groupResults(paths.map(match), style).flatMap((bucket) =>
			bucket.entries.map((entry) => [entry.result.path, bucket.key] as const)
		);
		expect(new Map(keys)).toEqual(new Map(paths.map((path) => [path, groupKeyOf(path, style)])));
	});

	it('groups what a run adds on top of what it grouped before, and starts over on new results', () => {
		const groups = createResultGroupsCache('posix');
		const shape = (buckets: ReturnType<typeof groupResults>) =>
			buckets.map((bucket) => [bucket.key, bucket.entries.map((entry) => [entry.key, entry.result.path])]);
		const first = ['/a/1', '/b/2'].map(match);
		const grown = [...first, ...['/a/3', '/c/4'].map(match)];
		const other = ['/z/9'].map(match);
		for (const results of [first, grown, grown, other, [...other, match('/z/8')]]) {
			expect(shape(groups(results))).toEqual(shape(groupResults(results, 'posix')));
		}
	});
});
