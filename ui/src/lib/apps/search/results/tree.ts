// The folder tree of the result views, derived from the matches and the folders a run is
// scanning or knows about. Building only indexes names; a level is sorted the first time something
// reads it after it changed, which for a large tree is only the levels that open folders show.
import type { SearchResult } from './search-result';
import { currentPathStyle, type PathStyle } from '../form/paths';
import { compareFolderFirst } from './collator';
import { grewFrom } from './grown-list';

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

const POSIX_ROOT = '/';

function childPath(parentPath: string, name: string): string {
	if (parentPath === '') return name;
	// Only the POSIX root is named "/": no other name holds a separator.
	if (parentPath === POSIX_ROOT) return POSIX_ROOT + name;
	return `${parentPath}/${name}`;
}

/**
 * A name of its own, apart from the path it was cut from: the engine may let a piece of a longer
 * text keep that whole text alive, and a node outlives the path that made it.
 */
function ownName(name: string): string {
	return (` ${name}`).slice(1);
}

class BuildNode implements TreeNode {
	// A folder by a match of its own (a match with is_dir, or an ancestor of a match).
	#matchFolder: boolean;
	// Held by a match passing through or ending here; such a node is never taken out again.
	#matched = false;
	// Scanning or known folders passing through this node, and those ending at it (which make it
	// a folder). Counted, since these folders come and go while a run goes on.
	#extraRefs = 0;
	#extraEnds = 0;
	// Most nodes are files: their map is never made.
	#byName: Map<string, BuildNode> | null = null;
	#sorted: readonly BuildNode[] | null = null;
	// Made when first asked for, and kept by the nodes asked only: the rows shown and the folders
	// their state is looked up by. Every node holding its full path would make a chain of nested
	// folders cost the square of its depth.
	#path: string | null = null;

	constructor(
		readonly name: string,
		isDir: boolean,
		readonly parent: BuildNode | null = null
	) {
		this.#matchFolder = isDir;
	}

	get path(): string {
		if (this.#path !== null) return this.#path;
		// Up to the nearest node that knows its path (a row's parent often does), then down again.
		const names: string[] = [];
		let path = '';
		for (let node: BuildNode = this; node.parent; node = node.parent) {
			if (node.#path !== null) {
				path = node.#path;
				break;
			}
			names.push(node.name);
		}
		for (let i = names.length - 1; i >= 0; i -= 1) path = childPath(path, names[i]);
		this.#path = path;
		return path;
	}

	get isDir(): boolean {
		return this.#matchFolder || this.#extraEnds > 0 || this.childCount > 0;
	}

	/** A folder never turns back into a file. */
	markFolder(): void {
		if (this.#matchFolder) return;
		this.#matchFolder = true;
		this.#parentOrderChanged();
	}

	markMatched(): void {
		this.#matched = true;
	}

	addExtraRef(ends: boolean): void {
		this.#extraRefs += 1;
		if (ends && ++this.#extraEnds === 1) this.#parentOrderChanged();
	}

	/** True when nothing holds the node any more, so it leaves the tree. */
	dropExtraRef(ends: boolean): boolean {
		this.#extraRefs -= 1;
		if (ends && --this.#extraEnds === 0) this.#parentOrderChanged();
		return this.#extraRefs === 0 && !this.#matched;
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
		// A first child turns a file into a folder, which sorts first.
		this.#parentOrderChanged();
	}

	removeChild(node: BuildNode): void {
		this.#byName?.delete(node.name);
		this.#sorted = null;
		this.#parentOrderChanged();
	}

	#parentOrderChanged(): void {
		if (this.parent) this.parent.#sorted = null;
	}
}

function compareNodes(a: TreeNode, b: TreeNode): number {
	return compareFolderFirst(a.isDir, a.name, b.isDir, b.name);
}

function childCountOf(node: TreeNode): number {
	return node instanceof BuildNode ? node.childCount : node.children.length;
}

/** A tree under construction, held by its top level. */
export interface TreeBuilder {
	readonly style: PathStyle;
	readonly top: BuildNode;
	/** The folder of the last match added, by the text before its name; see insertTreePath. */
	lastFolder: { text: string; node: BuildNode } | null;
}

export function createTreeBuilder(style: PathStyle = currentPathStyle()): TreeBuilder {
	// The top level is held as the children of a nameless node so that one code path serves
	// every level.
	return { style, top: new BuildNode('', true), lastFolder: null };
}
// Backslashes separate in the Windows style only; in the POSIX style they belong to names.
const SEPARATORS: Record<PathStyle, RegExp> = { windows: /[\\/]+/, posix: /\/+/ };

/**
 * A path's segments, as its tree path (normalizeTreePath) splits into them: one split at runs of
 * separators, several times cheaper than normalizing first, which counts for 10,000 paths.
 */
function pathSegments(path: string, style: PathStyle): string[] {
	return path.split(SEPARATORS[style]).filter((segment) => segment !== '');
}

function ensureChild(parent: BuildNode, name: string): BuildNode {
	const existing = parent.child(name);
	if (existing) return existing;
	const node = new BuildNode(ownName(name), false, parent);
	parent.addChild(node);
	return node;
}

/**
 * The nodes from the top level down to the node of `path` (a tree path, or a path as the back end
 * sent it), made where missing when `make` is set; null when the path names nothing or, without
 * `make`, is not in the tree. In the POSIX style every path hangs under the one root node "/".
 */
function nodesAlong(builder: TreeBuilder, path: string, make: boolean): BuildNode[] | null {
	const segments = pathSegments(path, builder.style);
	if (builder.style === 'posix') {
		if (segments.length === 0 && !path.startsWith(POSIX_ROOT)) return null;
		segments.unshift(POSIX_ROOT);
	} else if (segments.length === 0) {
		return null;
	}
	const chain: BuildNode[] = [];
	let parent = builder.top;
	for (const name of segments) {
		const node = make ? ensureChild(parent, name) : parent.child(name);
		if (!node) return null;
		chain.push(node);
		parent = node;
	}
	return chain;
}

/**
 * The text of a path before its last name: two paths with the same text are in the same folder.
 * Null when no separator with text before it sets the name off.
 */
export function folderTextOf(path: string, style: PathStyle): string | null {
	const cut = style === 'windows' ? Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) : path.lastIndexOf('/');
	return cut > 0 && cut < path.length - 1 ? path.slice(0, cut) : null;
}

/**
 * Adds one match's path; every ancestor becomes a folder. Names merge only when they are equal in
 * letter case too; a path that names nothing adds nothing.
 */
export function insertTreePath(builder: TreeBuilder, path: string, isFolder: boolean): void {
	// Matches arrive folder by folder, so most share the previous one's folder: the same text
	// before the name reaches the same node, which matches never leave.
	const folderText = folderTextOf(path, builder.style);
	let node: BuildNode;
	if (folderText !== null && builder.lastFolder?.text === folderText) {
		node = ensureChild(builder.lastFolder.node, path.slice(folderText.length + 1));
		node.markMatched();
	} else {
		const chain = nodesAlong(builder, path, true);
		if (!chain) return;
		for (const each of chain) each.markMatched();
		node = chain[chain.length - 1];
		if (folderText !== null && chain.length >= 2) {
			builder.lastFolder = { text: folderText, node: chain[chain.length - 2] };
		}
	}
	if (isFolder) node.markFolder();
}

/** Adds a folder being scanned or known, which a later removeFolderPath takes out again. */
function insertFolderPath(builder: TreeBuilder, path: string): void {
	const chain = nodesAlong(builder, path, true);
	chain?.forEach((node, i) => node.addExtraRef(i === chain.length - 1));
}

/** Undoes one insertFolderPath; nodes that no match and no other folder holds leave the tree. */
function removeFolderPath(builder: TreeBuilder, path: string): void {
	const chain = nodesAlong(builder, path, false);
	if (!chain) return;
	for (let i = chain.length - 1; i >= 0; i -= 1) {
		const node = chain[i];
		if (node.dropExtraRef(i === chain.length - 1)) (node.parent ?? builder.top).removeChild(node);
	}
}

// The builder of each tree that buildResultTree returned, keyed by its top-level list, so that
// findTreeNode follows a path's names down from the top and the tree keeps its plain list shape.
const treeBuilders = new WeakMap<readonly TreeNode[], TreeBuilder>();

/** The sorted top level of the tree of the matches, the scanning folders and the known folders. */
export function buildResultTree(
	matches: readonly TreeMatch[],
	scanningPaths: Iterable<string> = [],
	knownPaths: Iterable<string> = [],
	style: PathStyle = currentPathStyle()
): readonly TreeNode[] {
	const builder = createTreeBuilder(style);
	for (const match of matches) insertTreePath(builder, match.path, match.is_dir);
	for (const path of scanningPaths) insertFolderPath(builder, path);
	for (const path of knownPaths) insertFolderPath(builder, path);
	return publishedTop(builder);
}

/** The top level as a list of its own, indexed for findTreeNode. */
function publishedTop(builder: TreeBuilder): readonly TreeNode[] {
	const top = builder.top.children.slice();
	treeBuilders.set(top, builder);
	return top;
}

/**
 * The tree of buildResultTree, kept from one call to the next: while the matches only grow (as
 * they do within a run) a call adds just the new ones, and the scanning and known folders are
 * swapped in and out, so a progress batch costs its own size rather than all 10,000 matches. Each
 * call returns a new top-level list; the nodes themselves are shared and change in place, so
 * a holder of one node reads its children again after each call.
 */
export function createResultTreeCache(style: PathStyle = currentPathStyle()) {
	let builder = createTreeBuilder(style);
	let added: readonly TreeMatch[] = [];
	let folderLists: readonly (readonly string[])[] = [];

	return function resultTree(
		matches: readonly TreeMatch[],
		scanningPaths: readonly string[] = [],
		knownPaths: readonly string[] = []
	): readonly TreeNode[] {
		if (!grewFrom(matches, added)) {
			builder = createTreeBuilder(style);
			added = [];
			folderLists = [];
		}
		for (let i = added.length; i < matches.length; i += 1) {
			insertTreePath(builder, matches[i].path, matches[i].is_dir);
		}
		added = matches;

		const lists = [scanningPaths, knownPaths];
		if (lists.some((list, i) => list !== folderLists[i])) {
			// New ones first, so a folder in both lists stays in the tree throughout.
			for (const list of lists) for (const path of list) insertFolderPath(builder, path);
			for (const list of folderLists) for (const path of list) removeFolderPath(builder, path);
			folderLists = lists;
		}
		return publishedTop(builder);
	};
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
	const builder = treeBuilders.get(nodes);
	if (!builder) return findDepthFirst(nodes, path);
	// Paths are unique within a built tree: the node its names lead to is the one in display order.
	const found = nodesAlong(builder, path, false)?.at(-1) ?? null;
	return found?.path === path ? found : null;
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
