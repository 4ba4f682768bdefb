import { deferredView } from './deferred-module.svelte';

// What the first screen never shows: dialogs, menus and previews, and the result layouts (with
// the virtual list) that appear only once a search has something to list.
export const appPickerView = deferredView(() => import('$lib/window/AppPicker.svelte'));
export const advancedFiltersDialogView = deferredView(
	() => import('$lib/apps/search/AdvancedFiltersDialog.svelte')
);
export const treeLayoutView = deferredView(() => import('$lib/apps/search/TreeLayout.svelte'));
export const resultOverlaysView = deferredView(
	() => import('$lib/apps/search/preview/ResultOverlays.svelte')
);
export const focusLayoutView = deferredView(() => import('$lib/apps/search/FocusLayout.svelte'));
export const groupLayoutView = deferredView(() => import('$lib/apps/search/GroupLayout.svelte'));
