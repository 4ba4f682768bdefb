// Applies a run's merged progress and its completion to the search state.

import { addDriveScanCount } from '../drive-scan';
import {
	appendResultsCapped,
	emptyFolderSet,
	isEmptySet,
	withFolders,
	withoutFolders
} from '../controller/folder-sets';
import { maxResults, type SearchRuntime, type SearchState } from '../controller/search-state';
import { countText } from '../results/format';
import { settleRunCompletion } from './progress-channel';
import type { CompletionPayload, ProgressPayload } from './messages';

/** The status of a run that has ended, with the cap when it cut the matches short. */
export function doneStatus(resultCount: number, truncated: boolean): string {
	return `Done (${countText(resultCount, 'result')}${truncated ? ', max cap reached' : ''})`;
}

export function applyStreamingProgress(
	state: SearchState,
	runtime: SearchRuntime,
	payload: ProgressPayload,
	streaming: boolean
): void {
	const started = payload.startedFolders ?? [];
	const finished = payload.finishedFolders ?? [];
	if (streaming) {
		state.scanningFolders = withoutFolders(withFolders(state.scanningFolders, started), finished);
		state.results = appendResultsCapped(state.results, payload.entries ?? [], maxResults);
	} else if (!isEmptySet(state.scanningFolders)) {
		state.scanningFolders = emptyFolderSet;
	}

	// One count (and one animation) per drive per batch, drives in order of first appearance.
	const perDrive = new Map<string, { path: string; count: number }>();
	for (const folder of finished) {
		const key = runtime.runDriveKeys(folder);
		const group = perDrive.get(key);
		if (group) group.count += 1;
		else perDrive.set(key, { path: folder, count: 1 });
	}
	for (const { path, count } of perDrive.values()) {
		addDriveScanCount(state, runtime, path, count, runtime.runDriveKeys);
	}

	const mode = state.activeRunMode === 'batch' ? 'Batch' : 'Streaming';
	state.searchStatus = `${mode}: scanned ${payload.scannedFolders} folders, ${countText(payload.totalResults, 'result')}`;
}

export function applyCompleted(
	state: SearchState,
	runtime: SearchRuntime,
	runId: number,
	payload: CompletionPayload
): void {
	state.streamTruncated = payload.truncated;
	// Replaced only when it holds something: a new empty map would still rebuild the tree.
	if (!isEmptySet(state.scanningFolders)) state.scanningFolders = emptyFolderSet;
	state.searchStatus = doneStatus(payload.totalResults, payload.truncated);
	settleRunCompletion(runtime.streamCompletionResolvers, runId);
}
