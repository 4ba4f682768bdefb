// The contradictions that block a search. Dates that cannot be read pass silently: the back end
// decides what such a value means. A size it could not read would be dropped without a word, so
// that blocks the search too.

import { ALL_DRIVES, sizeUnitFactors, type SearchForm, type SizeUnit, type ValidationIssue } from './search-form';
import { trimWhiteSpace } from './text';

export interface ValidationOptions {
	/** The folder rule is only asked for once a search has been attempted. */
	enforceFolderScopeSelection?: boolean;
}

/** The leading decimal number of a text (exponent included, the rest ignored) times its unit. */
function readSize(text: string, unit: keyof typeof sizeUnitFactors): number | null {
	const number = Number.parseFloat(text);
	return Number.isNaN(number) ? null : number * (sizeUnitFactors[unit] ?? 1);
}

const LARGEST_BYTE_COUNT = 2n ** 64n - 1n;

/**
 * The byte count the back end reads from a size bound: a decimal without sign or with "+", with
 * an optional fraction, times its unit, rounded down; null when it reads none (no such number,
 * or more bytes than 64 bits hold).
 */
export function readSizeBound(text: string, unit: string): bigint | null {
	const match = /^\+?(\d+)(?:\.(\d+))?$/.exec(trimWhiteSpace(text));
	if (!match) return null;
	const [, whole, fraction = ''] = match;
	const factor = BigInt(sizeUnitFactors[trimWhiteSpace(unit).toUpperCase() as SizeUnit] ?? 1);
	const bytes = BigInt(whole) * factor + (BigInt(fraction || '0') * factor) / 10n ** BigInt(fraction.length);
	return bytes <= LARGEST_BYTE_COUNT ? bytes : null;
}

function unreadableSize(form: SearchForm): boolean {
	if (form.kind === 'folder') return false; // no size row is sent for folders
	return [
		[form.sizeMin, form.sizeMinUnit],
		[form.sizeMax, form.sizeMaxUnit]
	].some(([text, unit]) => trimWhiteSpace(text) !== '' && readSizeBound(text, unit) === null);
}

/** Milliseconds of midnight UTC of a "%Y-%m-%d" date, or null for any other text. */
export function readDate(text: string): number | null {
	const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(trimWhiteSpace(text));
	if (!match) return null;
	const [year, month, day] = match.slice(1).map(Number);
	const time = Date.UTC(year, month - 1, day);
	const date = new Date(time);
	const isCalendarDay =
		date.getUTCFullYear() === year && date.getUTCMonth() === month - 1 && date.getUTCDate() === day;
	return isCalendarDay ? time : null;
}

function bothFilled(a: string, b: string): boolean {
	return trimWhiteSpace(a) !== '' && trimWhiteSpace(b) !== '';
}

function dateRangeIssue(from: string, to: string, label: string): ValidationIssue | null {
	if (!bothFilled(from, to)) return null;
	const start = readDate(from);
	const end = readDate(to);
	if (start === null || end === null || start < end) return null;
	return { message: `${label} start date must be earlier than end date` };
}

export function validateSearchForm(
	form: SearchForm,
	options: ValidationOptions = {}
): ValidationIssue[] {
	const issues: ValidationIssue[] = [];
	const drive = trimWhiteSpace(form.scopeDrive);
	if (form.scopeMode === 'drive' && (drive === '' || drive === ALL_DRIVES)) {
		issues.push({ message: 'Choose a specific drive or switch scope to All drives' });
	}
	if (
		options.enforceFolderScopeSelection &&
		form.scopeMode === 'folder' &&
		form.scopeFolders.length === 0
	) {
		issues.push({ message: 'Folder scope requires at least one selected folder' });
	}
	if (unreadableSize(form)) {
		issues.push({ message: 'Size must be a number of bytes, KB, MB or GB' });
	}
	if (bothFilled(form.sizeMin, form.sizeMax)) {
		const min = readSize(form.sizeMin, form.sizeMinUnit);
		const max = readSize(form.sizeMax, form.sizeMaxUnit);
		if (min !== null && max !== null && min >= max) {
			issues.push({ message: 'Minimum size must be smaller than maximum size' });
		}
	}
	for (const issue of [
		dateRangeIssue(form.modifiedFrom, form.modifiedTo, 'Modified'),
		dateRangeIssue(form.createdFrom, form.createdTo, 'Created')
	]) {
		if (issue) issues.push(issue);
	}
	return issues;
}
