// One press of Search: a numbered run in intent, streaming or batch mode. After every wait the
// run compares its number with the current one and, if another run or a stop came in between,
// leaves the state alone.

import { invoke } from '$lib/shell/bridge';
import { addDriveScanCount, initDriveScan, stopDriveCountAnimations } from '../drive-scan';
import { validateSearchForm } from '../form/validation';
import { invokeBatchSearch, invokeStreamingSearch } from '../progress/progress-channel';
import { doneStatus } from '../progress/apply-progress';
import { countText } from '../results/format';
import {
	createRunContext,
	currentQuery,
	FOLDER_BATCH_THREADS,
	type ControllerCore,
	type FolderBatchAnswer
} from './controller-core';
import { appendResultsCapped, emptyFolderSet, withFolders, withoutFolders } from './folder-sets';
import { runTargets } from './run-targets';
import { maxResults, type SearchState } from './search-state';

/** Forgets the folders being scanned or loaded and the focus, as a run that ends early must. */
export function dropFoldersInFlight(state: SearchState): void {
	state.scanningFolders = emptyFolderSet;
	state.intentLoadingFolders = emptyFolderSet;
	state.intentFocusedFolder = null;
	state.focusedFolderPath = null;
}

/** Empties what a run shows, keeping the form, the modes and the run number. */
export function emptyRunView(core: ControllerCore): void {
	const { state, runtime } = core;
	// Before the counters go: a running animation would write an old value into the new ones.
	stopDriveCountAnimations(runtime);
	state.results = [];
	state.openDirectories = {};
	state.driveScanCounts = {};
	state.displayedDriveScanCounts = {};
	state.driveScanOrder = [];
	dropFoldersInFlight(state);
	state.intentKnownFolders = emptyFolderSet;
	state.intentScannedFolders = emptyFolderSet;
	state.intentEmptyFolders = emptyFolderSet;
	state.streamTruncated = false;
}

export function isIntentRun(state: SearchState): boolean {
	return state.intentEnabled && state.layoutMode !== 'group';
}

export async function runSearch(core: ControllerCore): Promise<void> {
	const { state, runtime, timer } = core;
	if (state.searching) return;

	state.enforceFolderScopeValidation = true;
	const issues = validateSearchForm(state.searchForm, { enforceFolderScopeSelection: true });
	if (issues.length > 0) {
		state.searchStatus = issues[0].message;
		return;
	}

	timer.start();
	const runId = state.activeRunId + 1;
	state.activeRunId = runId;
	state.searching = true;
	state.searched = true;
	state.searchStatus = 'Preparing roots...';
	emptyRunView(core);
	const isCurrent = () => state.activeRunId === runId;

	try {
		const roots =
			state.availableRoots.length > 0
				? state.availableRoots
				: await invoke<string[]>('list_search_roots');
		if (!isCurrent()) return;

		const targets = runTargets(state.searchForm, roots);
		if (targets.length === 0) {
			state.searchStatus = 'No roots found';
			return;
		}
		runtime.runDriveKeys = initDriveScan(state, runtime, targets, roots);

		if (isIntentRun(state)) await runIntent(core, runId, targets);
		else await runWithProgress(core, runId, targets);
	} catch (error) {
		if (!isCurrent()) return;
		console.error('Search failed:', error);
		state.results = [];
		dropFoldersInFlight(state);
		state.intentEmptyFolders = emptyFolderSet;
		state.searchStatus = 'Search failed';
	} finally {
		if (isCurrent()) {
			timer.stop();
			state.searching = false;
			state.activeRunMode = null;
		}
	}
}

/** Scans only the targets, one level deep; the user opens folders to go further. */
async function runIntent(core: ControllerCore, runId: number, targets: string[]): Promise<void> {
	const { state, runtime } = core;
	const answer = await invoke<FolderBatchAnswer>('search_folder_batch', {
		query: currentQuery(state),
		folders: targets,
		limit: maxResults,
		threadLimit: FOLDER_BATCH_THREADS
	});
	if (state.activeRunId !== runId) return;

	state.intentKnownFolders = withFolders(withFolders(state.intentKnownFolders, targets), answer.next_folders);
	state.intentScannedFolders = withFolders(state.intentScannedFolders, targets);
	// Every target counts one folder, even one that does not exist.
	for (const target of targets) addDriveScanCount(state, runtime, target, 1, runtime.runDriveKeys);
	state.results = appendResultsCapped([], answer.entries, maxResults);
	state.intentEmptyFolders = withoutFolders(state.intentEmptyFolders, targets);
	state.searchStatus = `Intent ready (${countText(state.results.length, 'result')}). Expand folders to continue.`;
}

async function runWithProgress(core: ControllerCore, runId: number, targets: string[]): Promise<void> {
	const { state } = core;
	const mode = state.streamingEnabled ? 'streaming' : 'batch';
	state.activeRunMode = mode;
	const query = currentQuery(state);
	const context = createRunContext(core, runId);

	if (mode === 'streaming') {
		await invokeStreamingSearch(targets, query, runId, context);
		if (state.activeRunId !== runId) return;
		if (!state.searchStatus.startsWith('Done')) {
			state.searchStatus = doneStatus(state.results.length, state.streamTruncated);
		}
		return;
	}

	state.searchStatus = 'Batch mode: scanning...';
	const answer = await invokeBatchSearch(targets, query, runId, context);
	if (state.activeRunId !== runId) return;
	state.results = appendResultsCapped([], answer, maxResults);
	state.searchStatus = doneStatus(state.results.length, false);
}
