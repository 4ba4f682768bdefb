// The folder tree of the result views, derived from the matches and the folders a run is
// scanning or knows about. It is rebuilt whole for every progress batch (up to 10,000 matches),
// so building only indexes names; a level is sorted the first time something reads it, which
// for a large tree is only the levels that open folders show.
import type { SearchResult } from '../controller/search-state';
import { currentPathStyle, type PathStyle } from '../form/paths';
import { compareFolderFirst } from './collator';

export interface TreeNode {
	/** One path segment; the POSIX root node is named "/". */
	readonly name: string;
	/** The node's tree path, the key of every folder map of the search state. */
	readonly path: string;
	readonly isDir: boolean;
	/** Folders first, then by name in the page's locale order. */
	readonly children: readonly TreeNode[];
}

export interface TreeRow {
	node: TreeNode;
	/** 0 for the top level. */
	depth: number;
	hasChildren: boolean;
	/** Its children are shown right after it. */
	isOpen: boolean;
}

/** What the tree needs of a match. */
export type TreeMatch = Pick<SearchResult, 'path' | 'is_dir'>;

/** Open or closed as the user left a folder, by tree path. */
export type OpenDirectories = Readonly<Record<string, boolean>>;

const NO_CHILDREN: readonly TreeNode[] = Object.freeze([]);

class BuildNode implements TreeNode {
	#isDir: boolean;
	// Most nodes are files: their map is never made.
	#byName: Map<string, BuildNode> | null = null;
	#sorted: readonly BuildNode[] | null = null;

	constructor(
		readonly name: string,
		readonly path: string,
		isDir: boolean
	) {
		this.#isDir = isDir;
	}

	get isDir(): boolean {
		return this.#isDir || this.childCount > 0;
	}

	/** A folder never turns back into a file. */
	markFolder(): void {
		this.#isDir = true;
	}

	get childCount(): number {
		return this.#byName?.size ?? 0;
	}

	get children(): readonly TreeNode[] {
		if (!this.#byName) return NO_CHILDREN;
		this.#sorted ??= [...this.#byName.values()].sort(compareNodes);
		return this.#sorted;
	}

	child(name: string): BuildNode | undefined {
		return this.#byName?.get(name);
	}

	addChild(node: BuildNode): void {
		(this.#byName ??= new Map()).set(node.name, node);
		this.#sorted = null;
	}
}

function compareNodes(a: TreeNode, b: TreeNode): number {
	return compareFolderFirst(a.isDir, a.name, b.isDir, b.name);
}

function childCountOf(node: TreeNode): number {
	return node instanceof BuildNode ? node.childCount : node.children.length;
}

/** A tree under construction: its top level and every node by path. */
export interface TreeBuilder {
	readonly style: PathStyle;
	readonly top: BuildNode;
	readonly byPath: Map<string, BuildNode>;
}

export function createTreeBuilder(style: PathStyle = currentPathStyle()): TreeBuilder {
	// The top level is held as the children of a nameless node so that one code path serves
	// every level.
	return { style, top: new BuildNode('', '', true), byPath: new Map() };
}

const POSIX_ROOT = '/';
// Backslashes separate in the Windows style only; in the POSIX style they belong to names.
const SEPARATORS: Record<PathStyle, RegExp> = { windows: /[\\/]+/, posix: /\/+/ };

/**
 * A path's segments, as its tree path (normalizeTreePath) splits into them: one split at runs of
 * separators, several times cheaper than normalizing first, which counts for 10,000 paths.
 */
function pathSegments(path: string, style: PathStyle): string[] {
	return path.split(SEPARATORS[style]).filter((segment) => segment !== '');
}

function childPath(parentPath: string, name: string, style: PathStyle): string {
	if (parentPath === '') return name;
	if (style === 'posix' && parentPath === POSIX_ROOT) return POSIX_ROOT + name;
	return `${parentPath}/${name}`;
}

function ensureChild(builder: TreeBuilder, parent: BuildNode, name: string, isDir: boolean): BuildNode {
	const existing = parent.child(name);
	if (existing) {
		if (isDir) existing.markFolder();
		return existing;
	}
	const path = childPath(parent.path, name, builder.style);
	const node = new BuildNode(name, path, isDir);
	parent.addChild(node);
	builder.byPath.set(path, node);
	return node;
}

/**
 * Adds one path (a tree path, or a path as the back end sent it); every ancestor becomes a
 * folder. Names merge only when they are equal in letter case too. In the POSIX style every path
 * hangs under the one root node "/"; a path that names nothing adds nothing.
 */
export function insertTreePath(builder: TreeBuilder, path: string, isFolder: boolean): void {
	const segments = pathSegments(path, builder.style);
	let parent = builder.top;
	if (builder.style === 'posix') {
		if (segments.length === 0 && !path.startsWith(POSIX_ROOT)) return;
		parent = ensureChild(builder, parent, POSIX_ROOT, true);
	} else if (segments.length === 0) {
		return;
	}
	segments.forEach((name, i) => {
		const isLast = i === segments.length - 1;
		parent = ensureChild(builder, parent, name, !isLast || isFolder);
	});
}

// The node index of each tree that buildResultTree returned, keyed by its top-level list, so
// that findTreeNode answers without a walk and the tree keeps its plain list shape.
const treeIndexes = new WeakMap<readonly TreeNode[], ReadonlyMap<string, TreeNode>>();

/** The sorted top level of the tree of the matches, the scanning folders and the known folders. */
export function buildResultTree(
	matches: readonly TreeMatch[],
	scanningPaths: Iterable<string> = [],
	knownPaths: Iterable<string> = [],
	style: PathStyle = currentPathStyle()
): readonly TreeNode[] {
	const builder = createTreeBuilder(style);
	for (const match of matches) insertTreePath(builder, match.path, match.is_dir);
	for (const path of scanningPaths) insertTreePath(builder, path, true);
	for (const path of knownPaths) insertTreePath(builder, path, true);
	const top = builder.top.children;
	treeIndexes.set(top, builder.byPath);
	return top;
}

function isTreeFolderOpen(path: string, depth: number, openDirectories: OpenDirectories): boolean {
	return Object.hasOwn(openDirectories, path) ? openDirectories[path] : depth === 0;
}

/**
 * The visible rows: each node, then the rows of its children when it is an open folder. The
 * top level starts open and every deeper folder closed; a stored choice wins either way.
 */
export function flattenTreeRows(
	nodes: readonly TreeNode[],
	openDirectories: OpenDirectories,
	depth = 0
): TreeRow[] {
	const rows: TreeRow[] = [];
	const visit = (level: readonly TreeNode[], levelDepth: number) => {
		for (const node of level) {
			const hasChildren = childCountOf(node) > 0;
			const isOpen =
				node.isDir && hasChildren && isTreeFolderOpen(node.path, levelDepth, openDirectories);
			rows.push({ node, depth: levelDepth, hasChildren, isOpen });
			if (isOpen) visit(node.children, levelDepth + 1);
		}
	};
	visit(nodes, depth);
	return rows;
}

function findDepthFirst(nodes: readonly TreeNode[], path: string): TreeNode | null {
	for (const node of nodes) {
		if (node.path === path) return node;
		const found = findDepthFirst(node.children, path);
		if (found) return found;
	}
	return null;
}

/** The node with this tree path anywhere in the tree, closed folders included; else null. */
export function findTreeNode(nodes: readonly TreeNode[], path: string): TreeNode | null {
	const index = treeIndexes.get(nodes);
	// Paths are unique within a built tree, so the index gives the first node in display order.
	if (index) return index.get(path) ?? null;
	return findDepthFirst(nodes, path);
}

function joinParent(segments: readonly string[], style: PathStyle): string {
	const joined = segments.slice(0, -1).join('/');
	return style === 'posix' ? POSIX_ROOT + joined : joined;
}

/**
 * The bucket of a match in the group layout: its parent folder ("C:\a\b.txt" → "C:/a",
 * "/a/b.txt" → "/a"); a match at the top level falls in "/".
 */
export function groupKeyOf(path: string, style: PathStyle = currentPathStyle()): string {
	const segments = pathSegments(path, style);
	return segments.length <= 1 ? POSIX_ROOT : joinParent(segments, style);
}

/** The parent of a tree path; null for the top level ("C:", or "/" itself in the POSIX style). */
export function parentTreePath(path: string | null, style: PathStyle = currentPathStyle()): string | null {
	if (path === null) return null;
	const segments = pathSegments(path, style);
	if (style === 'posix') return segments.length === 0 ? null : joinParent(segments, style);
	return segments.length <= 1 ? null : joinParent(segments, style);
}
