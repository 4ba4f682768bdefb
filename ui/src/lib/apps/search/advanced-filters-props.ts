import type { SearchForm, SelectOption } from './form/search-form';

/** What the Advanced Filters card hands on, whole, to the dialog it opens. */
export interface AdvancedFiltersProps {
	searchForm: SearchForm;
	showAdvanced: boolean;
	selectedExtensionTokens: readonly string[];
	popularExtensionOptions: readonly SelectOption[];
	sizeUnitOptions: readonly SelectOption[];
	onToggleAdvanced: () => unknown;
	onTogglePopularExtension: (extension: string) => unknown;
	onNormalizeExtensionInput: () => unknown;
	onRemoveExtensionToken: (extension: string) => unknown;
	onPickExcludedFolders: () => unknown;
	onRemoveExcludedFolder: (folder: string) => unknown;
	displayPath: (path: string) => string;
}
