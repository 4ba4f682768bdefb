// The filter file: the form's rows as a small JSON text, its strict reader, and the rows read back.

import type { FilterRow, FilterType } from '../form/search-form';
import { applyTypeDefaults, isFilterType, meta } from './filter-model';

export interface SavedFilterRow {
	type: FilterType;
	value?: string;
	value2?: string;
	unit?: string;
}

export interface SearchProfile {
	version: 1;
	filters: SavedFilterRow[];
}

/** Only the slots a row's kind uses are written; the id never is. */
export function toSavedFile(rows: readonly FilterRow[]): SearchProfile {
	return {
		version: 1,
		filters: rows.map((row) => {
			const kind = meta[row.type];
			const saved: SavedFilterRow = { type: row.type };
			if (kind.hasValue) saved.value = row.value;
			if (kind.hasSecondaryValue) saved.value2 = row.value2 ?? '';
			if (kind.isSize && row.unit) saved.unit = row.unit;
			return saved;
		})
	};
}

/** Two-space indentation, no trailing line break. */
export function serializeSearchProfile(profile: SearchProfile): string {
	return JSON.stringify(profile, null, 2);
}

function fail(problem: string): never {
	throw new Error(`Invalid filter file: ${problem}`);
}

const isObject = (value: unknown): value is Record<string, unknown> =>
	typeof value === 'object' && value !== null;

function readOptionalText(row: Record<string, unknown>, key: string, problem: string) {
	if (!Object.hasOwn(row, key)) return undefined;
	const value = row[key];
	return typeof value === 'string' ? value : fail(problem);
}

function readRow(entry: unknown): SavedFilterRow {
	if (!isObject(entry)) fail('filter entry is malformed');
	if (!isFilterType(entry.type)) fail('unknown filter type');
	const row: SavedFilterRow = { type: entry.type };
	const value = readOptionalText(entry, 'value', 'filter value must be a string');
	const value2 = readOptionalText(entry, 'value2', 'filter second value must be a string');
	const unit = readOptionalText(entry, 'unit', 'filter unit must be a string');
	if (value !== undefined) row.value = value;
	if (value2 !== undefined) row.value2 = value2;
	if (unit !== undefined) row.unit = unit;
	return row;
}

/**
 * Throws the JSON reader's own error for a syntax error, else an error whose message names the
 * first problem of the file's shape. Units, dates and numbers are left to the form's validation.
 */
export function parseSavedFile(text: string): SearchProfile {
	const parsed: unknown = JSON.parse(text);
	if (!isObject(parsed)) fail('expected an object');
	if (parsed.version !== 1 || !Array.isArray(parsed.filters)) {
		fail('unsupported version or malformed filters');
	}
	return { version: 1, filters: parsed.filters.map(readRow) };
}

export function fromSavedFile(profile: SearchProfile, firstId = 0): FilterRow[] {
	return profile.filters.map((saved, position) => {
		const row: FilterRow = {
			id: firstId + position,
			type: saved.type,
			value: saved.value ?? '',
			value2: saved.value2 ?? ''
		};
		if (saved.unit !== undefined) row.unit = saved.unit;
		return applyTypeDefaults(row);
	});
}
