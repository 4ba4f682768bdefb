// Where a run searches: the chosen folders, the chosen drive, or every root.

import type { SearchForm } from '../form/search-form';
import { normalizeTreePath, toBackendPath } from '../form/paths';
import { dedupeTrimmed, trimWhiteSpace } from '../form/text';

function chosenTargets(form: SearchForm, roots: readonly string[]): string[] {
	if (form.scopeMode === 'folder') {
		const folders = dedupeTrimmed(form.scopeFolders);
		if (folders.length > 0) return folders;
	}
	const drive = form.scopeMode === 'drive' ? trimWhiteSpace(form.scopeDrive) : 'ALL';
	if (drive !== '' && drive !== 'ALL') return roots.filter((root) => root === drive);
	return [...roots];
}

/**
 * The run's targets as absolute paths, each folder once: two spellings of one folder (C:\a and
 * C:/a, /home/me and /home//me/) would otherwise be searched twice and give the same paths twice.
 */
export function runTargets(form: SearchForm, roots: readonly string[]): string[] {
	const seen = new Set<string>();
	const targets: string[] = [];
	for (const target of chosenTargets(form, roots)) {
		const key = normalizeTreePath(target);
		if (key === '' || seen.has(key)) continue;
		seen.add(key);
		targets.push(toBackendPath(key));
	}
	return targets;
}
