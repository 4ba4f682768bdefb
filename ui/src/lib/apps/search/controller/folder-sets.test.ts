import { describe, expect, test } from 'vitest';
import { emptyFolderSet, folderPathsOf, withFolders } from './folder-sets';

describe('folderPathsOf', () => {
	// The result tree is rebuilt whenever these lists change identity.
	test('keeps one list per set and one shared list for every empty set', () => {
		const set = withFolders(emptyFolderSet, ['/a', '/b']);
		expect(folderPathsOf(set)).toEqual(['/a', '/b']);
		expect(folderPathsOf(set)).toBe(folderPathsOf(set));
		expect(folderPathsOf({})).toBe(folderPathsOf(emptyFolderSet));
		expect(folderPathsOf(null)).toBe(folderPathsOf(emptyFolderSet));
		expect(folderPathsOf(withFolders(set, ['/c']))).toEqual(['/a', '/b', '/c']);
	});
});
