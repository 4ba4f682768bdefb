// The reactive form of `SearchState`. Members that are replaced whole (results, roots, the folder
// maps) are raw: a batch of 10,000 matches is one assignment, with no proxy over each object.
// The form has a reactive field per key because the builder's controls write straight into it; a
// form assigned to the state becomes such a form. The shown drive counts are deep because the
// counter animations write single keys into them.

import { createDefaultSearchForm, type SearchForm } from '../form/search-form';
import { ReactiveSearchForm } from './reactive-search-form.svelte';
import type { FolderSet, LayoutMode, RunMode, SearchState } from './search-state';
import type { SearchResult } from '../results/search-result';

class ReactiveSearchState implements SearchState {
	#searchForm = $state.raw(new ReactiveSearchForm(createDefaultSearchForm()));
	get searchForm(): SearchForm {
		return this.#searchForm;
	}
	set searchForm(form: SearchForm) {
		this.#searchForm = new ReactiveSearchForm(form);
	}
	showAdvanced = $state(false);
	enforceFolderScopeValidation = $state(false);
	results = $state.raw<readonly SearchResult[]>([]);
	searching = $state(false);
	searched = $state(false);
	searchStatus = $state('');
	availableRoots = $state.raw<readonly string[]>([]);
	openDirectories = $state.raw<Readonly<Record<string, boolean>>>({});
	// Counted in place and never drawn (the counts shown are the displayed ones), so not reactive:
	// on POSIX every target folder has a count of its own, tens of thousands for a large scope.
	driveScanCounts = $state.raw<Record<string, number>>({});
	displayedDriveScanCounts = $state<Record<string, number>>({});
	driveScanOrder = $state.raw<readonly string[]>([]);
	streamingEnabled = $state(true);
	intentEnabled = $state(false);
	layoutMode = $state<LayoutMode>('default');
	scanningFolders = $state.raw<FolderSet>({});
	intentKnownFolders = $state.raw<FolderSet>({});
	intentScannedFolders = $state.raw<FolderSet>({});
	intentLoadingFolders = $state.raw<FolderSet>({});
	intentEmptyFolders = $state.raw<FolderSet>({});
	intentFocusedFolder = $state<string | null>(null);
	focusedFolderPath = $state<string | null>(null);
	streamTruncated = $state(false);
	activeRunMode = $state<RunMode | null>(null);
	activeRunId = $state(0);
	searchStartedAtMs = $state<number | null>(null);
	searchElapsedMs = $state(0);
	lastSearchDurationMs = $state<number | null>(null);
}

export function createSearchState(): SearchState {
	return new ReactiveSearchState();
}
