// Tree folder actions: opening and closing, focusing, and in intent mode scanning a folder one
// level deep when it is opened.

import { invoke } from '$lib/shell/bridge';
import { addDriveScanCount } from '../drive-scan';
import { normalizeTreePath, toBackendPath } from '../form/paths';
import { countText } from '../results/format';
import { currentQuery, FOLDER_BATCH_THREADS, type ControllerCore, type FolderBatchAnswer } from './controller-core';
import { appendResultsCapped, hasFolder, withFolders, withoutFolders } from './folder-sets';
import { maxResults } from './search-state';

export async function toggleDirectory(core: ControllerCore, path: string, depth: number): Promise<void> {
	const { state } = core;
	if (state.layoutMode === 'focus') state.focusedFolderPath = path;
	if (state.intentEnabled) updateIntentFocus(core, path);
	const key = normalizeTreePath(path);
	if (!key) return;
	// A folder never toggled is open at the top level and closed below it; the first toggle reverses that.
	const open = Object.hasOwn(state.openDirectories, key) ? !state.openDirectories[key] : depth !== 0;
	state.openDirectories = { ...state.openDirectories, [key]: open };
	if (state.intentEnabled && open) await scanIntentFolder(core, key);
}

export async function focusFolder(core: ControllerCore, path: string | null): Promise<void> {
	const { state } = core;
	state.focusedFolderPath = path;
	if (path === null) return;
	const key = normalizeTreePath(path);
	if (!key) return;
	state.openDirectories = { ...state.openDirectories, [key]: true };
	if (state.intentEnabled) await scanIntentFolder(core, key);
}

/**
 * Moves the intent focus to `path`. An empty folder keeps its place (and its badge) until the user
 * turns to another folder; then it is forgotten.
 */
export function updateIntentFocus(core: ControllerCore, path: string): void {
	const { state } = core;
	const key = normalizeTreePath(path);
	if (!key) return;
	const previous = state.intentFocusedFolder;
	state.intentFocusedFolder = key;
	if (previous === null || previous === key || !hasFolder(state.intentEmptyFolders, previous)) return;
	const forget = [previous];
	state.intentKnownFolders = withoutFolders(state.intentKnownFolders, forget);
	state.intentScannedFolders = withoutFolders(state.intentScannedFolders, forget);
	state.intentLoadingFolders = withoutFolders(state.intentLoadingFolders, forget);
	state.intentEmptyFolders = withoutFolders(state.intentEmptyFolders, forget);
	if (Object.hasOwn(state.openDirectories, previous)) {
		const { [previous]: _dropped, ...rest } = state.openDirectories;
		state.openDirectories = rest;
	}
}

/** Scans one folder one level deep: never twice at once, nor again after a scan that succeeded. */
export async function scanIntentFolder(core: ControllerCore, path: string): Promise<void> {
	const { state, runtime } = core;
	if (!state.intentEnabled) return;
	const key = normalizeTreePath(path);
	if (!key || hasFolder(state.intentScannedFolders, key) || hasFolder(state.intentLoadingFolders, key)) return;

	const runId = state.activeRunId;
	const generation = core.resultsGeneration;
	const left = maxResults - state.results.length;
	if (left <= 0) {
		state.searchStatus = 'Done (max cap reached)';
		return;
	}
	state.intentLoadingFolders = withFolders(state.intentLoadingFolders, [key]);
	state.searchStatus = 'Intent: scanning selected folder...';
	const sameRun = () => state.activeRunId === runId;
	// Results cleared (or the form replaced) since the scan began: its answer no longer belongs.
	const isCurrent = () => sameRun() && core.resultsGeneration === generation;

	try {
		const answer = await invoke<FolderBatchAnswer>('search_folder_batch', {
			query: currentQuery(state),
			folders: [toBackendPath(key)],
			limit: left,
			threadLimit: FOLDER_BATCH_THREADS
		});
		if (!isCurrent()) return;
		state.results = appendResultsCapped(state.results, answer.entries, maxResults);
		state.intentKnownFolders = withFolders(state.intentKnownFolders, answer.next_folders);
		state.intentScannedFolders = withFolders(state.intentScannedFolders, [key]);
		const empty = answer.entries.length === 0 && answer.next_folders.length === 0;
		state.intentEmptyFolders = empty
			? withFolders(state.intentEmptyFolders, [key])
			: withoutFolders(state.intentEmptyFolders, [key]);
		addDriveScanCount(state, runtime, key, answer.scanned_folders, runtime.runDriveKeys);
		const n = state.results.length;
		state.searchStatus =
			n >= maxResults
				? `Intent ready (${n} results, max cap reached).`
				: `Intent ready (${countText(n, 'result')}). Expand folders to continue.`;
	} catch (error) {
		if (!isCurrent()) return;
		console.error('Intent folder scan failed:', error);
		state.searchStatus = 'Intent scan failed';
	} finally {
		// Left unscanned after a failure or a dropped answer, so opening it again retries.
		if (sameRun() && hasFolder(state.intentLoadingFolders, key)) {
			state.intentLoadingFolders = withoutFolders(state.intentLoadingFolders, [key]);
		}
	}
}
