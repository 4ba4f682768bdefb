// Rows read from a filter file turned back into a search form.

import { ALL_DRIVES, createDefaultSearchForm, sizeUnits } from '../form/search-form';
import type { FilterRow, FilterType, SearchForm, SizeUnit } from '../form/search-form';
import { dedupeTrimmed, parseExtensionTokens, splitLines, trimWhiteSpace } from '../form/text';

/**
 * The back end reads a unit trimmed with its ASCII letters upper-cased and counts any unit it does
 * not know in bytes; the form keeps one of its four units with that same meaning.
 */
function toSizeUnit(unit: string | undefined): SizeUnit {
	const folded = trimWhiteSpace(unit ?? '').replace(/[a-z]/g, (letter) => letter.toUpperCase());
	return sizeUnits.find((known) => known === folded) ?? 'B';
}

export function searchFormFromFilters(rows: readonly FilterRow[]): SearchForm {
	const form = createDefaultSearchForm();
	const first = (type: FilterType) => rows.find((row) => row.type === type);
	const valuesOf = (type: FilterType) => rows.filter((row) => row.type === type).map((row) => row.value);
	const has = (type: FilterType) => rows.some((row) => row.type === type);

	form.query = first('name_contains')?.value ?? '';
	form.extensionInput = parseExtensionTokens(valuesOf('extension').join(', ')).join(', ');
	form.pathContainsInput = valuesOf('path_contains')
		.map(trimWhiteSpace)
		.filter((fragment) => fragment !== '')
		.join(', ');
	form.pathPrefix = first('path_prefix')?.value ?? '';

	const drive = trimWhiteSpace(first('drive')?.value ?? ALL_DRIVES);
	if (drive !== '' && drive !== ALL_DRIVES) {
		form.scopeMode = 'drive';
		form.scopeDrive = drive;
	}
	const folders = dedupeTrimmed(valuesOf('subfolder').flatMap(splitLines));
	if (folders.length > 0) {
		form.scopeMode = 'folder';
		form.scopeFolders = folders;
	}
	form.excludedFolders = dedupeTrimmed(valuesOf('exclude_path_prefix').flatMap(splitLines));

	if (has('file_only')) form.kind = 'file';
	else if (has('folder_only')) form.kind = 'folder';
	form.includeHidden = has('hidden');
	form.readonlyOnly = has('readonly');

	const sizeMin = first('size_gt');
	if (sizeMin) {
		form.sizeMin = sizeMin.value;
		form.sizeMinUnit = toSizeUnit(sizeMin.unit);
	}
	const sizeMax = first('size_lt');
	if (sizeMax) {
		form.sizeMax = sizeMax.value;
		form.sizeMaxUnit = toSizeUnit(sizeMax.unit);
	}

	const modified = first('modified_range');
	form.modifiedFrom = modified ? modified.value : (first('modified_after')?.value ?? '');
	form.modifiedTo = modified ? modified.value2 : (first('modified_before')?.value ?? '');
	const created = first('created_range');
	form.createdFrom = created ? created.value : (first('created_after')?.value ?? '');
	form.createdTo = created ? created.value2 : (first('created_before')?.value ?? '');
	return form;
}
