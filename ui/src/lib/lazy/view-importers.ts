import { provideViewImporters, type ViewImporters } from './deferred-views';

export const viewImporters: ViewImporters = {
	appPicker: () => import('$lib/window/AppPicker.svelte'),
	advancedFiltersDialog: () => import('$lib/apps/search/AdvancedFiltersDialog.svelte'),
	treeLayout: () => import('$lib/apps/search/TreeLayout.svelte'),
	resultOverlays: () => import('$lib/apps/search/preview/ResultOverlays.svelte'),
	focusLayout: () => import('$lib/apps/search/FocusLayout.svelte'),
	groupLayout: () => import('$lib/apps/search/GroupLayout.svelte')
};

provideViewImporters(viewImporters);
