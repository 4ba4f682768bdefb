// Leaving a run (stop) and forgetting its results (clearing).

import { invoke } from '$lib/shell/bridge';
import { settleRunCompletion } from '../progress/progress-channel';
import type { ControllerCore } from './controller-core';
import { dropFoldersInFlight, emptyRunView } from './run-search';

export async function stopSearch(core: ControllerCore): Promise<void> {
	const { state, runtime, timer } = core;
	if (!state.searching) return;

	const stoppedRunId = state.activeRunId;
	const nextRunId = stoppedRunId + 1;
	state.activeRunId = nextRunId;
	state.activeRunMode = null;
	timer.stop();
	state.searching = false;
	dropFoldersInFlight(state);
	state.streamTruncated = false;
	state.searchStatus = 'Stopping search...';

	// Lets the stopped run's invocation end; it then finds itself superseded.
	settleRunCompletion(runtime.streamCompletionResolvers, stoppedRunId);
	runtime.streamWorkerRef.current?.postMessage({ type: 'reset', runId: stoppedRunId });

	// The answer may arrive after a new run has begun; its status is that run's, not ours.
	const stillStopped = () => state.activeRunId === nextRunId;
	try {
		await invoke<null>('cancel_search', { runId: stoppedRunId });
		if (stillStopped()) state.searchStatus = 'Search stopped';
	} catch (error) {
		console.error('Stop search failed:', error);
		if (stillStopped()) state.searchStatus = 'Stop request failed';
	}
}

/** Forgets the results and everything shown with them; refused while a run is in progress. */
export function clearSearchResults(core: ControllerCore): void {
	const { state, runtime } = core;
	if (state.searching) return;
	core.resultsGeneration += 1;
	emptyRunView(core);
	state.searched = false;
	state.searchStatus = '';
	state.activeRunMode = null;
	runtime.streamCompletionResolvers.clear();
}
