// The builder panel's edits of the form that go beyond a bound field.

import { createDefaultSearchForm, ALL_DRIVES } from '../form/search-form';
import { defaultExcludedFolders, pickSystemRoot } from '../form/paths';
import { normalizeExtension, parseExtensionTokens, trimWhiteSpace } from '../form/text';
import type { ControllerCore } from './controller-core';
import type { SearchState } from './search-state';

const TOKEN_SEPARATOR = ', ';

export function applyDefaultExcludedFoldersIfEmpty(state: SearchState): void {
	if (state.searchForm.excludedFolders.length === 0) {
		state.searchForm.excludedFolders = defaultExcludedFolders(state.availableRoots);
	}
}

export function resetSearchForm(core: ControllerCore): void {
	const { state } = core;
	// An intent folder answer for the old form must not land after the reset.
	core.resultsGeneration += 1;
	state.searchForm = createDefaultSearchForm();
	applyDefaultExcludedFoldersIfEmpty(state);
	state.enforceFolderScopeValidation = false;
}

/** True when the drive text names no drive: empty or "ALL" in any letter case. */
export function isAllDrives(drive: string): boolean {
	const folded = trimWhiteSpace(drive).toUpperCase();
	return folded === '' || folded === ALL_DRIVES;
}

export function ensureDriveScopeSelection(state: SearchState): void {
	if (isAllDrives(state.searchForm.scopeDrive)) {
		state.searchForm.scopeDrive = pickSystemRoot(state.availableRoots);
	}
}

export function normalizeExtensionInput(state: SearchState): void {
	state.searchForm.extensionInput = parseExtensionTokens(state.searchForm.extensionInput).join(TOKEN_SEPARATOR);
}

export function togglePopularExtension(state: SearchState, extension: string): void {
	const normalized = normalizeExtension(extension);
	if (!normalized) return;
	const tokens = parseExtensionTokens(state.searchForm.extensionInput);
	const next = tokens.includes(normalized)
		? tokens.filter((token) => token !== normalized)
		: [...tokens, normalized];
	state.searchForm.extensionInput = next.join(TOKEN_SEPARATOR);
}

export function removeExtensionToken(state: SearchState, extension: string): void {
	const normalized = normalizeExtension(extension);
	if (!normalized) return;
	const tokens = parseExtensionTokens(state.searchForm.extensionInput);
	state.searchForm.extensionInput = tokens.filter((token) => token !== normalized).join(TOKEN_SEPARATOR);
}

export function removeScopeFolder(state: SearchState, folder: string): void {
	state.searchForm.scopeFolders = state.searchForm.scopeFolders.filter((entry) => entry !== folder);
}

export function removeExcludedFolder(state: SearchState, folder: string): void {
	state.searchForm.excludedFolders = state.searchForm.excludedFolders.filter((entry) => entry !== folder);
}
