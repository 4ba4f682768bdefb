// The right-hand list of the focus layout: the focused folder's direct entries, narrowed by the
// panel's own filter text.
import { trimWhiteSpace } from './form/text';
import type { TreeNode } from './results/tree';
import { occurrenceKeys } from './row-keys';

export interface FocusListRow {
	key: string;
	node: TreeNode;
}

/** Entries whose name holds the filter text, ignoring letter case; all of them for a blank filter. */
export function filterFocusEntries(entries: readonly TreeNode[], filterText: string): FocusListRow[] {
	const needle = trimWhiteSpace(filterText).toLowerCase();
	const shown = needle === '' ? entries : entries.filter((node) => node.name.toLowerCase().includes(needle));
	const keys = occurrenceKeys(shown.map((node) => node.path));
	return shown.map((node, i) => ({ key: keys[i], node }));
}
