// Applies a run's merged progress and its completion to the search state.

import { addDriveScanCount, driveKeyOf } from '../drive-scan';
import {
	appendResultsCapped,
	emptyFolderSet,
	isEmptySet,
	withFolders,
	withoutFolders
} from '../controller/folder-sets';
import { maxResults, type SearchRuntime, type SearchState } from '../controller/search-state';
import type { CompletionPayload, ProgressPayload } from './messages';

export function pluralS(n: number): string {
	return n === 1 ? '' : 's';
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
		const key = driveKeyOf(folder, runtime.runDriveRoots);
		const group = perDrive.get(key);
		if (group) group.count += 1;
		else perDrive.set(key, { path: folder, count: 1 });
	}
	for (const { path, count } of perDrive.values()) {
		addDriveScanCount(state, runtime, path, count, runtime.runDriveRoots);
	}

	const mode = state.activeRunMode === 'batch' ? 'Batch' : 'Streaming';
	const n = payload.totalResults;
	state.searchStatus = `${mode}: scanned ${payload.scannedFolders} folders, ${n} result${pluralS(n)}`;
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
	const n = payload.totalResults;
	state.searchStatus = `Done (${n} result${pluralS(n)}${payload.truncated ? ', max cap reached' : ''})`;
	const settle = runtime.streamCompletionResolvers.get(runId);
	if (settle) {
		runtime.streamCompletionResolvers.delete(runId);
		settle();
	}
}
