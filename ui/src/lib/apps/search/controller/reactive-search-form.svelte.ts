// The form as the builder edits it: a reactive field per key, so the controls write straight into
// it. The folder lists are held raw: a filter file may list tens of thousands of folders, and a
// list is only ever replaced whole, so it is one value instead of a proxy that every reading of
// the list pays for folder by folder.

import {
	createDefaultSearchForm,
	type ScopeMode,
	type SearchForm,
	type SearchKind,
	type SizeUnit
} from '../form/search-form';

const defaults = createDefaultSearchForm();

export class ReactiveSearchForm implements SearchForm {
	query = $state(defaults.query);
	extensionInput = $state(defaults.extensionInput);
	pathContainsInput = $state(defaults.pathContainsInput);
	pathPrefix = $state(defaults.pathPrefix);
	scopeMode = $state<ScopeMode>(defaults.scopeMode);
	scopeDrive = $state(defaults.scopeDrive);
	scopeFolders = $state.raw<readonly string[]>(defaults.scopeFolders);
	excludedFolders = $state.raw<readonly string[]>(defaults.excludedFolders);
	kind = $state<SearchKind>(defaults.kind);
	includeHidden = $state(defaults.includeHidden);
	readonlyOnly = $state(defaults.readonlyOnly);
	sizeMin = $state(defaults.sizeMin);
	sizeMinUnit = $state<SizeUnit>(defaults.sizeMinUnit);
	sizeMax = $state(defaults.sizeMax);
	sizeMaxUnit = $state<SizeUnit>(defaults.sizeMaxUnit);
	modifiedFrom = $state(defaults.modifiedFrom);
	modifiedTo = $state(defaults.modifiedTo);
	createdFrom = $state(defaults.createdFrom);
	createdTo = $state(defaults.createdTo);

	constructor(form: SearchForm) {
		Object.assign(this, form);
	}
}
