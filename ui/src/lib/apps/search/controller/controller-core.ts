// What every controller operation works on: the state, the runtime and the run timer.

import { driveKeyOf } from '../drive-scan';
import { buildFilterRows, toBackendQuery, type SearchQuery } from '../form/filter-rows';
import { applyCompleted, applyStreamingProgress } from '../progress/apply-progress';
import {
	maxResults,
	type RunContext,
	type RunTimer,
	type SearchRuntime,
	type SearchState
} from './search-state';
import type { SearchResult } from '../results/search-result';

export interface ControllerCore {
	state: SearchState;
	runtime: SearchRuntime;
	timer: RunTimer;
	/**
	 * Advanced whenever results are emptied or the form replaced outside a run (clearing, reset, a
	 * loaded filter), so an intent folder answer still in flight is dropped instead of putting
	 * results back.
	 */
	resultsGeneration: number;
}

export function createSearchRuntime(): SearchRuntime {
	return {
		streamWorkerRef: { current: null },
		streamCompletionResolvers: new Map(),
		driveCountAnimationCancels: new Map(),
		// Until a run sets its own: the drive by the path alone.
		runDriveKeys: (path) => driveKeyOf(path)
	};
}

/** The query of the form as it stands at the moment of the call. */
export function currentQuery(state: SearchState): SearchQuery {
	return toBackendQuery(buildFilterRows(state.searchForm));
}

export function createRunContext({ state, runtime }: ControllerCore, runId: number): RunContext {
	return {
		getActiveRunId: () => state.activeRunId,
		getStreamWorker: () => runtime.streamWorkerRef.current,
		streamCompletionResolvers: runtime.streamCompletionResolvers,
		applyStreamingProgress: (payload, streaming) => applyStreamingProgress(state, runtime, payload, streaming),
		applyCompleted: (payload) => applyCompleted(state, runtime, runId, payload),
		maxResults
	};
}

/** The answer of `search_folder_batch`. */
export interface FolderBatchAnswer {
	entries: SearchResult[];
	next_folders: string[];
	scanned_folders: number;
}

export const FOLDER_BATCH_THREADS = 6;
