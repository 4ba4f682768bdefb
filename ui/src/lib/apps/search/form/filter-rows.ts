// The form translated into the filter rows the back end reads, in a fixed order, and the query
// actually sent: the rows choosing where to search are left out, because the page turns them into
// root folders itself.

import { ALL_DRIVES, type FilterRow, type FilterType, type SearchForm } from './search-form';
import { dedupeTrimmed, parseExtensionTokens, splitTokens, trimWhiteSpace } from './text';

export interface SearchQuery {
	filters: FilterRow[];
}

/** Adds rows with consecutive ids from 0. */
class RowList {
	readonly rows: FilterRow[] = [];

	add(type: FilterType, value = '', value2 = ''): FilterRow {
		const row: FilterRow = { id: this.rows.length, type, value, value2 };
		this.rows.push(row);
		return row;
	}
}

type DateKinds = readonly [range: FilterType, after: FilterType, before: FilterType];

function pushDateRows(list: RowList, from: string, to: string, [range, after, before]: DateKinds) {
	const hasFrom = trimWhiteSpace(from) !== '';
	const hasTo = trimWhiteSpace(to) !== '';
	if (hasFrom && hasTo) {
		list.add(range, from, to);
		return;
	}
	if (hasFrom) list.add(after, from);
	if (hasTo) list.add(before, to);
}

function pushSizeRow(list: RowList, type: FilterType, text: string, unit: string) {
	const value = trimWhiteSpace(text);
	if (value !== '') list.add(type, value).unit = unit === '' ? 'B' : unit;
}

export function buildFilterRows(form: SearchForm): FilterRow[] {
	const list = new RowList();
	const forFiles = form.kind !== 'folder';

	const query = trimWhiteSpace(form.query);
	if (query !== '') list.add('name_contains', query);
	if (forFiles) {
		for (const extension of parseExtensionTokens(form.extensionInput)) list.add('extension', extension);
	}
	for (const fragment of splitTokens(form.pathContainsInput)) list.add('path_contains', fragment);
	const prefix = trimWhiteSpace(form.pathPrefix);
	if (prefix !== '') list.add('path_prefix', prefix);

	list.add('drive', form.scopeMode === 'drive' && form.scopeDrive !== '' ? form.scopeDrive : ALL_DRIVES);
	if (form.scopeMode === 'folder' && form.scopeFolders.length > 0) {
		list.add('subfolder', dedupeTrimmed(form.scopeFolders).join('\n'));
	}
	const excluded = dedupeTrimmed(form.excludedFolders);
	if (excluded.length > 0) list.add('exclude_path_prefix', excluded.join('\n'));

	list.add(forFiles ? 'file_only' : 'folder_only');
	if (form.includeHidden) list.add('hidden');
	if (form.readonlyOnly) list.add('readonly');

	if (forFiles) {
		pushSizeRow(list, 'size_gt', form.sizeMin, form.sizeMinUnit);
		pushSizeRow(list, 'size_lt', form.sizeMax, form.sizeMaxUnit);
	}
	pushDateRows(list, form.modifiedFrom, form.modifiedTo, [
		'modified_range',
		'modified_after',
		'modified_before'
	]);
	pushDateRows(list, form.createdFrom, form.createdTo, [
		'created_range',
		'created_after',
		'created_before'
	]);
	return list.rows;
}

const SCOPE_ROW_TYPES: ReadonlySet<FilterType> = new Set(['drive', 'subfolder']);

export function toBackendQuery(rows: readonly FilterRow[]): SearchQuery {
	return { filters: rows.filter((row) => !SCOPE_ROW_TYPES.has(row.type)) };
}
