import { describe, expect, it } from 'vitest';
import { filterFocusEntries } from './focus-entries';
import { buildResultTree, type TreeNode } from './results/tree';

const files = (...paths: string[]) => paths.map((path) => ({ path, is_dir: false }));
// The entries of /d: the tree's one top node is "/".
const entriesOfD = (nodes: readonly TreeNode[]) => nodes[0].children[0].children;

describe('filterFocusEntries', () => {
	const entries = entriesOfD(
		buildResultTree(files('/d/my.docx', '/d/notes.txt', '/d/Docs/a.txt', '/d/ÄRGER.md'), [], [], 'posix')
	);
	const names = (filterText: string) => filterFocusEntries(entries, filterText).map((row) => row.node.name);

	it.each([
		['', ['Docs', 'ÄRGER.md', 'my.docx', 'notes.txt']],
		['  \u3000', ['Docs', 'ÄRGER.md', 'my.docx', 'notes.txt']],
		['DOC', ['Docs', 'my.docx']],
		[' .TXT ', ['notes.txt']],
		['ärger', ['ÄRGER.md']],
		['xlsx', []]
	])('filter %j keeps %j', (filterText, expected) => {
		expect(names(filterText)).toEqual(expected);
	});

	it('gives a path that comes twice two distinct row keys', () => {
		const [node] = entries;
		const keys = filterFocusEntries([node, node], '').map((row) => row.key);
		expect(new Set(keys).size).toBe(2);
		expect(keys[0]).toBe(node.path);
	});
});
