export { allTypes, applyTypeDefaults, isFilterType, meta, type FilterTypeMeta } from './filter-model';
export {
	fromSavedFile,
	parseSavedFile,
	serializeSearchProfile,
	toSavedFile,
	type SavedFilterRow,
	type SearchProfile
} from './saved-file';
export { searchFormFromFilters } from './form-from-filters';
export { loadSearchProfile, saveSearchProfile, type SearchProfileContext } from './profile-dialogs';
