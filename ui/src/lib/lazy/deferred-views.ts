import type AppPicker from '$lib/window/AppPicker.svelte';
import type AdvancedFiltersDialog from '$lib/apps/search/AdvancedFiltersDialog.svelte';
import type FocusLayout from '$lib/apps/search/FocusLayout.svelte';
import type GroupLayout from '$lib/apps/search/GroupLayout.svelte';
import type TreeLayout from '$lib/apps/search/TreeLayout.svelte';
import type ResultOverlays from '$lib/apps/search/preview/ResultOverlays.svelte';
import { deferredView } from './deferred-module.svelte';

type Importer<T> = () => Promise<{ default: T }>;

export interface ViewImporters {
	appPicker: Importer<typeof AppPicker>;
	advancedFiltersDialog: Importer<typeof AdvancedFiltersDialog>;
	treeLayout: Importer<typeof TreeLayout>;
	resultOverlays: Importer<typeof ResultOverlays>;
	focusLayout: Importer<typeof FocusLayout>;
	groupLayout: Importer<typeof GroupLayout>;
}

// The import() calls live in view-importers.ts, which only the window shell imports: the page's
// build lists a chunk for preloading only when no dynamic import reaches it first, so dynamic
// imports inside the search application's own chunks would leave its static chunks to be
// fetched one after another.
let importers: ViewImporters | null = null;

export function provideViewImporters(provided: ViewImporters): void {
	importers = provided;
}

function importerOf<K extends keyof ViewImporters>(key: K): ViewImporters[K] {
	return (() => {
		if (!importers) return Promise.reject(new Error(`No importer for the ${key} view`));
		return importers[key]();
	}) as ViewImporters[K];
}

// What the first screen never shows: dialogs, menus and previews, and the result layouts (with
// the virtual list) that appear only once a search has something to list.
export const appPickerView = deferredView(importerOf('appPicker'));
export const advancedFiltersDialogView = deferredView(importerOf('advancedFiltersDialog'));
export const treeLayoutView = deferredView(importerOf('treeLayout'));
export const resultOverlaysView = deferredView(importerOf('resultOverlays'));
export const focusLayoutView = deferredView(importerOf('focusLayout'));
export const groupLayoutView = deferredView(importerOf('groupLayout'));
