// The row kinds a filter file may hold and which value slots each kind uses.

import type { FilterRow, FilterType } from '../form/search-form';

export const allTypes: readonly FilterType[] = [
	'extension',
	'name_contains',
	'path_contains',
	'path_prefix',
	'subfolder',
	'exclude_path_prefix',
	'size_gt',
	'size_lt',
	'modified_after',
	'modified_before',
	'modified_range',
	'created_after',
	'created_before',
	'created_range',
	'drive',
	'hidden',
	'readonly',
	'file_only',
	'folder_only'
];

export interface FilterTypeMeta {
	hasValue: boolean;
	hasSecondaryValue: boolean;
	isSize: boolean;
}

const single: FilterTypeMeta = { hasValue: true, hasSecondaryValue: false, isSize: false };
const size: FilterTypeMeta = { hasValue: true, hasSecondaryValue: false, isSize: true };
const range: FilterTypeMeta = { hasValue: true, hasSecondaryValue: true, isSize: false };
const flag: FilterTypeMeta = { hasValue: false, hasSecondaryValue: false, isSize: false };

export const meta: Readonly<Record<FilterType, FilterTypeMeta>> = {
	extension: single,
	name_contains: single,
	path_contains: single,
	path_prefix: single,
	subfolder: single,
	exclude_path_prefix: single,
	size_gt: size,
	size_lt: size,
	modified_after: single,
	modified_before: single,
	modified_range: range,
	created_after: single,
	created_before: single,
	created_range: range,
	drive: single,
	hidden: flag,
	readonly: flag,
	file_only: flag,
	folder_only: flag
};

/** Exact and case-sensitive: "Extension" is no kind. */
export function isFilterType(text: unknown): text is FilterType {
	return typeof text === 'string' && (allTypes as readonly string[]).includes(text);
}

/** Clears the slots a row's kind does not use and fills the defaults of those it does. */
export function applyTypeDefaults(row: FilterRow): FilterRow {
	const kind = meta[row.type];
	if (!kind.hasValue) {
		row.value = '';
		row.value2 = '';
		delete row.unit;
	} else if (row.type === 'drive' || row.type === 'subfolder') {
		if (row.type === 'drive' && row.value === '') row.value = 'ALL';
		row.value2 = '';
		delete row.unit;
	} else {
		if (!kind.hasSecondaryValue) row.value2 = '';
		if (!kind.isSize) delete row.unit;
		else if (!row.unit) row.unit = 'B';
	}
	return row;
}
