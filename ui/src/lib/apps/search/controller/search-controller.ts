// The search application's controller: the state, and every operation the builder panel and the
// results views call.

import { onMount } from 'svelte';
import { invoke } from '$lib/shell/bridge';
import { stopDriveCountAnimations } from '../drive-scan';
import { displayPath, toBackendPath } from '../form/paths';
import { createSearchRuntime, type ControllerCore } from './controller-core';
import { createSearchState } from './create-search-state.svelte';
import { hasFolder } from './folder-sets';
import { pickExcludedFolders, pickScopeFolders } from './folder-dialogs';
import * as form from './form-operations';
import { focusFolder, toggleDirectory } from './intent';
import { mountSearchRuntime, type MountOptions } from './mount-search-runtime';
import { rowIndentClass } from './row-indent';
import { runSearch } from './run-search';
import { createRunTimer } from './run-timer';
import type { SearchController } from './search-state';
import { clearSearchResults, stopSearch } from './stop-and-clear';

export interface SearchControllerParts {
	controller: SearchController;
	/** Starts the runtime; the returned function is the whole clean-up of a removed component. */
	mount(options?: MountOptions): () => void;
}

/** The controller without the component hook, for callers that manage mounting themselves. */
export function buildSearchController(): SearchControllerParts {
	const state = createSearchState();
	const runtime = createSearchRuntime();
	const timer = createRunTimer(state);
	const core: ControllerCore = { state, runtime, timer, resultsGeneration: 0 };

	const controller: SearchController = {
		state,
		search: () => runSearch(core),
		stopSearch: () => stopSearch(core),
		clearSearchResults: () => clearSearchResults(core),
		resetSearchForm: () => form.resetSearchForm(core),
		applyDefaultExcludedFoldersIfEmpty: () => form.applyDefaultExcludedFoldersIfEmpty(state),
		ensureDriveScopeSelection: () => form.ensureDriveScopeSelection(state),
		normalizeExtensionInput: () => form.normalizeExtensionInput(state),
		togglePopularExtension: (extension) => form.togglePopularExtension(state, extension),
		removeExtensionToken: (extension) => form.removeExtensionToken(state, extension),
		removeScopeFolder: (folder) => form.removeScopeFolder(state, folder),
		removeExcludedFolder: (folder) => form.removeExcludedFolder(state, folder),
		pickScopeFolders: () => pickScopeFolders(state),
		pickExcludedFolders: () => pickExcludedFolders(state),
		isFolderScanning: (path) =>
			hasFolder(state.scanningFolders, path) || hasFolder(state.intentLoadingFolders, path),
		isFolderEmpty: (path) => hasFolder(state.intentEmptyFolders, path),
		toggleDirectory: (path, depth) => toggleDirectory(core, path, depth),
		focusFolder: (path) => focusFolder(core, path),
		displayPath: (path) => displayPath(path),
		rowIndentClass,
		openInExplorer: async (path) => {
			try {
				await invoke<null>('open_in_explorer', { path: toBackendPath(path) });
			} catch (error) {
				console.error('Open in file manager failed:', error);
			}
		}
	};

	return {
		controller,
		mount(options) {
			const cleanup = mountSearchRuntime(core, options);
			return () => {
				cleanup();
				stopDriveCountAnimations(runtime);
				timer.clear();
			};
		}
	};
}

/** Called once while `SearchApp` is created; the runtime lives while the component is mounted. */
export function createSearchController(): SearchController {
	const { controller, mount } = buildSearchController();
	onMount(() => mount());
	return controller;
}
