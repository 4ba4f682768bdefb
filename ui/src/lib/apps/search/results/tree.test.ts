import { describe, expect, it } from 'vitest';
import { normalizeTreePath } from '../form/paths';
import {
	buildResultTree,
	createResultTreeCache,
	findTreeNode,
	flattenTreeRows,
	groupKeyOf,
	parentTreePath,
	type TreeMatch,
	type TreeNode,
	type TreeRow
} from './tree';

const file = (path: string) => ({ path, is_dir: false });
const folder = (path: string) => ({ path, is_dir: true });

/** Each shown row as indent + name, with "+"/"-" for an open/closed folder that has children. */
function outline(rows: readonly TreeRow[]): string[] {
	return rows.map(({ node, depth, hasChildren, isOpen }) => {
		const mark = hasChildren ? (isOpen ? '- ' : '+ ') : '';
		return `${'  '.repeat(depth)}${mark}${node.name}${node.isDir ? '/' : ''}`;
	});
}

function everyNode(nodes: readonly TreeNode[]): TreeNode[] {
	return nodes.flatMap((node) => [node, ...everyNode(node.children)]);
}

describe('buildResultTree (Windows style)', () => {
	it('puts folders first and names in locale order at every level', () => {
		const tree = buildResultTree(
			[file('C:\\z.txt'), file('C:\\b.txt'), file('C:\\C.txt'), file('C:\\a\\x.txt'), folder('C:\\Y')],
			[],
			[],
			'windows'
		);
		expect(outline(flattenTreeRows(tree, {}))).toEqual([
			'- C:/',
			'  + a/',
			'  Y/',
			'  b.txt',
			'  C.txt',
			'  z.txt'
		]);
	});

	it('keys nodes by tree path and merges names only when equal in letter case', () => {
		const tree = buildResultTree(
			[file('C:\\Users\\a.txt'), file('c:\\users\\b.txt'), file('C:/Users//c.txt')],
			[],
			[],
			'windows'
		);
		expect(everyNode(tree).map((node) => node.path)).toEqual([
			'c:',
			'c:/users',
			'c:/users/b.txt',
			'C:',
			'C:/Users',
			'C:/Users/a.txt',
			'C:/Users/c.txt'
		]);
	});

	it('makes a folder of a file that is also a prefix of another path, in either order', () => {
		for (const matches of [
			[file('C:\\a'), file('C:\\a\\b.txt')],
			[file('C:\\a\\b.txt'), file('C:\\a')]
		]) {
			const a = findTreeNode(buildResultTree(matches, [], [], 'windows'), 'C:/a');
			expect(a?.isDir).toBe(true);
			expect(a?.children.map((node) => node.name)).toEqual(['b.txt']);
		}
	});

	it('adds scanning and known folders, and skips paths that normalise to nothing', () => {
		const tree = buildResultTree([file('')], ['D:\\scan\\'], new Set(['E:\\known', '\\']), 'windows');
		expect(everyNode(tree).map((node) => [node.path, node.isDir])).toEqual([
			['D:', true],
			['D:/scan', true],
			['E:', true],
			['E:/known', true]
		]);
	});

	it('keeps one node for a path that comes twice', () => {
		const tree = buildResultTree([file('C:\\a.txt'), file('C:\\a.txt')], [], [], 'windows');
		expect(outline(flattenTreeRows(tree, {}))).toEqual(['- C:/', '  a.txt']);
	});
});

describe('buildResultTree (POSIX style)', () => {
	it('hangs everything under one root node "/", mounted file systems being ordinary folders', () => {
		const tree = buildResultTree(
			[file('/home/me/notes.txt'), file('/mnt/data/b\\c.txt'), file('/top.txt')],
			['/srv//'],
			[],
			'posix'
		);
		expect(tree.map((node) => node.path)).toEqual(['/']);
		expect(everyNode(tree).map((node) => node.path)).toEqual([
			'/',
			'/home',
			'/home/me',
			'/home/me/notes.txt',
			'/mnt',
			'/mnt/data',
			'/mnt/data/b\\c.txt',
			'/srv',
			'/top.txt'
		]);
	});

	it('shows the root itself when only "/" is being scanned', () => {
		const tree = buildResultTree([], ['/'], [], 'posix');
		expect(flattenTreeRows(tree, {}).map(({ node, hasChildren }) => [node.path, node.isDir, hasChildren])).toEqual([
			['/', true, false]
		]);
	});
});

describe('buildResultTree keys', () => {
	it.each([
		['windows', ['C:\\', 'C:\\Users\\', 'C://a//b/', 'D:/x\\y', 'rel\\dir']],
		['posix', ['/', '//', '/a//b/', '/a\\b/c\\', 'rel/dir', '/x/./y']]
	] as const)('gives each inserted folder the key of its tree path (%s)', (style, paths) => {
		const tree = buildResultTree([], paths, [], style);
		for (const path of paths) {
			const key = normalizeTreePath(path, style);
			expect(findTreeNode(tree, key)?.path, path).toBe(key);
		}
	});
});

describe('createResultTreeCache', () => {
	/** Every node, depth first in display order, as path plus "/" for a folder. */
	const shape = (nodes: readonly TreeNode[]) => everyNode(nodes).map((n) => `${n.path}${n.isDir ? '/' : ''}`);

	// Each step is one call: the tree it answers must equal a tree built from scratch.
	const a = file('/r/a/x.txt');
	const b = file('/r/b');
	const c = file('/r/b/y.txt');
	const d = folder('/s');
	const steps: { name: string; matches: TreeMatch[]; scanning: string[]; known: string[] }[] = [
		{ name: 'folders being scanned, no match yet', matches: [], scanning: ['/r/a', '/r/b'], known: [] },
		{ name: 'a first match under a scanned folder', matches: [a], scanning: ['/r/a', '/r/b'], known: [] },
		{ name: 'a file where a scanned folder was', matches: [a, b], scanning: ['/r/a'], known: [] },
		{ name: 'the file turns folder with a child', matches: [a, b, c], scanning: ['/r/a', '/q/z'], known: ['/q'] },
		{ name: 'scanned folders gone, a known one stays', matches: [a, b, c], scanning: [], known: ['/q'] },
		{ name: 'matches replaced by another run', matches: [d], scanning: ['/r'], known: [] },
		{ name: 'everything gone', matches: [], scanning: [], known: [] }
	];

	it('answers after each change what a fresh build answers', () => {
		const resultTree = createResultTreeCache('posix');
		for (const step of steps) {
			const tree = resultTree(step.matches, step.scanning, step.known);
			expect(shape(tree), step.name).toEqual(shape(buildResultTree(step.matches, step.scanning, step.known, 'posix')));
		}
	});

	it('keeps sorting right and forgets the index of folders that left', () => {
		const resultTree = createResultTreeCache('posix');
		let tree = resultTree([file('/r/m.txt')], ['/r/z'], []);
		expect(shape(tree)).toEqual(['//', '/r/', '/r/z/', '/r/m.txt']);
		tree = resultTree([file('/r/m.txt')], [], []);
		expect(findTreeNode(tree, '/r/z')).toBeNull();
		// A file shown sorted among the files moves in front of them once it gains a child.
		const matches = [file('/r/m.txt'), file('/r/n')];
		tree = resultTree(matches, [], []);
		expect(outline(flattenTreeRows(tree, { '/r': true }))).toEqual(['- //', '  - r/', '    m.txt', '    n']);
		tree = resultTree([...matches, file('/r/n/o.txt')], [], []);
		expect(outline(flattenTreeRows(tree, { '/r': true }))).toEqual(['- //', '  - r/', '    + n/', '    m.txt']);
	});
});

describe('flattenTreeRows', () => {
	const tree = buildResultTree(
		[file('C:\\a\\b\\c.txt'), file('D:\\d.txt'), folder('E:\\')],
		[],
		[],
		'windows'
	);

	it.each<{ name: string; open: Record<string, boolean>; rows: string[] }>([
		{
			name: 'top level open, deeper folders closed',
			open: {},
			rows: ['- C:/', '  + a/', '- D:/', '  d.txt', 'E:/']
		},
		{
			name: 'stored values win at every depth',
			open: { 'C:': true, 'C:/a': true, 'C:/a/b': true, 'D:': false },
			rows: ['- C:/', '  - a/', '    - b/', '      c.txt', '+ D:/', 'E:/']
		},
		{
			name: 'an open folder inside a closed one stays hidden',
			open: { 'C:': false, 'C:/a': true },
			rows: ['+ C:/', '- D:/', '  d.txt', 'E:/']
		},
		{
			name: 'a folder without children is never open',
			open: { 'E:': true },
			rows: ['- C:/', '  + a/', '- D:/', '  d.txt', 'E:/']
		}
	])('$name', ({ open, rows }) => {
		expect(outline(flattenTreeRows(tree, open))).toEqual(rows);
	});

	it('reads only the stored value of the path itself, not inherited object keys', () => {
		const odd = buildResultTree([file('constructor/x.txt')], [], [], 'windows');
		expect(outline(flattenTreeRows(odd, {}))).toEqual(['- constructor/', '  x.txt']);
	});

	it('gives the depths that the indent uses, without limit', () => {
		const deep = buildResultTree([file(`/${'d/'.repeat(20)}leaf`)], [], [], 'posix');
		const open = Object.fromEntries(everyNode(deep).map((node) => [node.path, true]));
		const rows = flattenTreeRows(deep, open);
		expect(rows.map((row) => row.depth)).toEqual([...Array(22).keys()]);
	});
});

describe('findTreeNode', () => {
	const matches = [file('C:\\a\\b\\c.txt'), file('C:\\x.txt')];
	const tree = buildResultTree(matches, [], [], 'windows');

	it.each([
		['C:', 'C:'],
		['C:/a/b', 'b'],
		['C:/a/b/c.txt', 'c.txt'],
		['C:/x.txt', 'x.txt']
	])('finds %s, also inside closed folders', (path, name) => {
		expect(findTreeNode(tree, path)?.name).toBe(name);
	});

	it.each(['C:/a/b/', 'c:', 'C:\\a', 'nowhere'])('answers null for %s', (path) => {
		expect(findTreeNode(tree, path)).toBeNull();
	});

	it('walks a list that it did not build, such as a subtree', () => {
		const a = findTreeNode(tree, 'C:/a');
		expect(findTreeNode(a!.children, 'C:/a/b/c.txt')?.name).toBe('c.txt');
		expect(findTreeNode(a!.children, 'C:/x.txt')).toBeNull();
	});
});

describe('node paths', () => {
	// A node makes its path when asked, from the nearest node above that knows its own.
	it.each(['posix', 'windows'] as const)('names every node of a deep chain, whichever is asked first (%s)', (style) => {
		const top = style === 'posix' ? '' : 'C:';
		const pathAt = (depth: number) => `${top}${'/d'.repeat(depth)}`;
		const tree = buildResultTree([file(`${pathAt(60)}/leaf`)], [pathAt(30)], [], style);
		for (const depth of [40, 10, 41, 60, 1, 59]) {
			expect(findTreeNode(tree, pathAt(depth))?.path).toBe(pathAt(depth));
		}
		expect(everyNode(tree).map((node) => node.path)).toEqual([
			...(style === 'posix' ? ['/'] : ['C:']),
			...Array.from({ length: 60 }, (_, i) => pathAt(i + 1)),
			`${pathAt(60)}/leaf`
		]);
	});
});

describe('groupKeyOf and parentTreePath', () => {
	it.each([
		['windows', 'C:\\a\\b.txt', 'C:/a'],
		['windows', 'C:\\b.txt', 'C:'],
		['windows', 'C:/a//b/c', 'C:/a/b'],
		['windows', 'C:\\', '/'],
		['windows', '', '/'],
		['posix', '/a/b.txt', '/a'],
		['posix', '/b.txt', '/'],
		['posix', '//a//b\\c.txt', '/a'],
		['posix', '/a\\b.txt', '/'],
		['posix', '/', '/']
	] as const)('groupKeyOf in the %s style: %s → %s', (style, path, key) => {
		expect(groupKeyOf(path, style)).toBe(key);
	});

	it.each([
		['windows', 'C:/Users', 'C:'],
		['windows', 'C:/Users/me', 'C:/Users'],
		['windows', 'C:', null],
		['windows', null, null],
		['posix', '/a/b', '/a'],
		['posix', '/a', '/'],
		['posix', '/', null],
		['posix', null, null]
	] as const)('parentTreePath in the %s style: %s → %s', (style, path, parent) => {
		expect(parentTreePath(path, style)).toBe(parent);
	});
});
