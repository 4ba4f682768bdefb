// The native folder pickers of the builder panel.

import { dialogs } from '$lib/shell/bridge';
import { mergePickedFolders } from '../form/paths';
import { trimWhiteSpace } from '../form/text';
import type { SearchState } from './search-state';

/** Folders chosen in a several-folder dialog starting at `defaultPath`; null when cancelled. */
async function chooseFolders(defaultPath: string | undefined): Promise<string[] | null> {
	const picked = await dialogs.open({
		directory: true,
		multiple: true,
		...(defaultPath ? { defaultPath } : {})
	});
	if (picked === null || picked === undefined) return null;
	return Array.isArray(picked) ? picked : [picked];
}

export async function pickScopeFolders(state: SearchState): Promise<void> {
	const form = state.searchForm;
	const drive = trimWhiteSpace(form.scopeDrive);
	const start = form.scopeFolders[0] ?? (drive !== '' && drive !== 'ALL' ? drive : undefined);
	try {
		const picked = await chooseFolders(start);
		if (!picked) return;
		state.searchForm.scopeFolders = mergePickedFolders(state.searchForm.scopeFolders, picked);
		state.searchForm.scopeMode = 'folder';
	} catch (error) {
		console.error('Folder selection failed:', error);
	}
}

export async function pickExcludedFolders(state: SearchState): Promise<void> {
	const start = state.searchForm.excludedFolders[0] ?? state.availableRoots[0];
	try {
		const picked = await chooseFolders(start);
		if (!picked) return;
		state.searchForm.excludedFolders = mergePickedFolders(state.searchForm.excludedFolders, picked);
	} catch (error) {
		console.error('Exclude folder selection failed:', error);
	}
}
