// What the search application does while it is shown: listen to the window shell, run the
// progress worker, restore the modes and load the drive roots.

import { invoke } from '$lib/shell/bridge';
import { readStoredSearchModes, restoreSearchModes } from '$lib/prefs/preferences';
import type { SearchProfileContext } from '../filter-file';
import { buildFilterRows } from '../form/filter-rows';
import { connectProgressWorker, startProgressWorker } from '../progress/progress-worker';
import type { ProgressWorkerPort } from '../progress/messages';
import type { ControllerCore } from './controller-core';
import { applyDefaultExcludedFoldersIfEmpty, ensureDriveScopeSelection } from './form-operations';
import { onIntentModeChanged, onLayoutModeChanged, onStreamingModeChanged } from './mode-events';
import { clearSearchResults } from './stop-and-clear';

export const UI_READY_EVENT = 'kelvo-ui-ready';

export interface MountOptions {
	startWorker?: () => ProgressWorkerPort | null;
}

function profileContext(core: ControllerCore): SearchProfileContext {
	const { state } = core;
	return {
		getSearchFilters: () => buildFilterRows(state.searchForm),
		setStatus: (text) => {
			state.searchStatus = text;
		},
		setSearchForm: (form) => {
			// An intent folder answer for the old form must not land after the load.
			core.resultsGeneration += 1;
			state.searchForm = form;
		},
		clearSearchResults: () => clearSearchResults(core)
	};
}

// Saving and loading a filter file start from a file dialog, so their module is fetched then.
async function saveProfile(core: ControllerCore): Promise<void> {
	const { saveSearchProfile } = await import('../filter-file');
	await saveSearchProfile(profileContext(core));
}

async function loadProfile(core: ControllerCore): Promise<void> {
	const { loadSearchProfile } = await import('../filter-file');
	await loadSearchProfile(profileContext(core));
}

async function loadRoots(core: ControllerCore): Promise<void> {
	const { state } = core;
	try {
		state.availableRoots = await invoke<string[]>('list_search_roots');
		if (state.searchForm.scopeMode === 'drive') ensureDriveScopeSelection(state);
		applyDefaultExcludedFoldersIfEmpty(state);
	} catch (error) {
		console.error('Loading drive roots failed:', error);
		state.availableRoots = [];
	}
	window.dispatchEvent(new CustomEvent(UI_READY_EVENT));
}

/** Starts the runtime; returns its clean-up. A run in progress is left to end by itself. */
export function mountSearchRuntime(core: ControllerCore, options: MountOptions = {}): () => void {
	const { state, runtime } = core;
	const listeners: [string, (event: Event) => void][] = [
		['kelvo-save-filter', () => void saveProfile(core)],
		['kelvo-load-filter', () => void loadProfile(core)],
		['kelvo-streaming-mode-changed', (event) => onStreamingModeChanged(state, event)],
		['kelvo-intent-mode-changed', (event) => onIntentModeChanged(state, event)],
		['kelvo-layout-mode-changed', (event) => onLayoutModeChanged(state, event)]
	];
	for (const [name, listener] of listeners) window.addEventListener(name, listener);

	connectProgressWorker(state, runtime, options.startWorker ?? startProgressWorker);

	const modes = restoreSearchModes(readStoredSearchModes());
	state.streamingEnabled = modes.streamingEnabled;
	state.intentEnabled = modes.intentEnabled;
	state.layoutMode = modes.layoutMode;

	void loadRoots(core);

	return () => {
		for (const [name, listener] of listeners) window.removeEventListener(name, listener);
		runtime.streamWorkerRef.current?.terminate();
		runtime.streamWorkerRef.current = null;
		runtime.streamCompletionResolvers.clear();
	};
}
