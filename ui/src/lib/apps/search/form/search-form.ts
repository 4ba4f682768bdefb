// The flat record of everything chosen for the next search, with its defaults and the constant
// option lists the builder offers.

export type ScopeMode = 'all' | 'drive' | 'folder';
export type SearchKind = 'file' | 'folder';
export type SizeUnit = 'B' | 'KB' | 'MB' | 'GB';

/** Every text is kept exactly as typed; rows and issues are derived from it on demand. */
export interface SearchForm {
	query: string;
	/** Extensions separated by commas, semicolons or line breaks, with or without the dot. */
	extensionInput: string;
	/** Path fragments, separated the same way. */
	pathContainsInput: string;
	pathPrefix: string;
	scopeMode: ScopeMode;
	/** A drive root, or "ALL". */
	scopeDrive: string;
	/** Replaced whole, never edited in place. */
	scopeFolders: readonly string[];
	/** Replaced whole, never edited in place. */
	excludedFolders: readonly string[];
	kind: SearchKind;
	includeHidden: boolean;
	readonlyOnly: boolean;
	sizeMin: string;
	sizeMinUnit: SizeUnit;
	sizeMax: string;
	sizeMaxUnit: SizeUnit;
	/** Each empty or a "%Y-%m-%d" date. */
	modifiedFrom: string;
	modifiedTo: string;
	createdFrom: string;
	createdTo: string;
}

/** The row kinds the back end filters by, and the two that choose where to search. */
export type FilterType =
	| 'extension'
	| 'name_contains'
	| 'path_contains'
	| 'path_prefix'
	| 'subfolder'
	| 'exclude_path_prefix'
	| 'size_gt'
	| 'size_lt'
	| 'modified_after'
	| 'modified_before'
	| 'modified_range'
	| 'created_after'
	| 'created_before'
	| 'created_range'
	| 'drive'
	| 'hidden'
	| 'readonly'
	| 'file_only'
	| 'folder_only';

export interface FilterRow {
	/** Position number, counted from 0 in the order the rows are made. */
	id: number;
	type: FilterType;
	value: string;
	/** Second value of a range row; empty otherwise. */
	value2: string;
	/** Present on size rows only, so other rows carry no such key in their JSON. */
	unit?: string;
}

export interface ValidationIssue {
	message: string;
}

export interface SelectOption {
	value: string;
	label: string;
}

export const ALL_DRIVES = 'ALL';

export function createDefaultSearchForm(): SearchForm {
	return {
		query: '',
		extensionInput: '',
		pathContainsInput: '',
		pathPrefix: '',
		scopeMode: 'all',
		scopeDrive: ALL_DRIVES,
		scopeFolders: [],
		excludedFolders: [],
		kind: 'file',
		includeHidden: false,
		readonlyOnly: false,
		sizeMin: '',
		sizeMinUnit: 'MB',
		sizeMax: '',
		sizeMaxUnit: 'MB',
		modifiedFrom: '',
		modifiedTo: '',
		createdFrom: '',
		createdTo: ''
	};
}

export const sizeUnits: readonly SizeUnit[] = ['B', 'KB', 'MB', 'GB'];

/** Bytes per unit. */
export const sizeUnitFactors: Readonly<Record<SizeUnit, number>> = {
	B: 1,
	KB: 1024,
	MB: 1024 * 1024,
	GB: 1024 * 1024 * 1024
};

export const sizeUnitOptions: readonly SelectOption[] = sizeUnits.map((unit) => ({
	value: unit,
	label: unit
}));

export const popularExtensionOptions: readonly SelectOption[] = [
	'pdf',
	'docx',
	'xlsx',
	'pptx',
	'txt',
	'zip',
	'jpg',
	'png',
	'mp4',
	'mp3',
	'js',
	'ts'
].map((name) => ({ value: `.${name}`, label: name.toUpperCase() }));

/** Made anew whenever the list of roots changes. */
export function driveOptionsFor(roots: readonly string[]): SelectOption[] {
	return [
		{ value: ALL_DRIVES, label: 'Global (all drives)' },
		...roots.map((root) => ({ value: root, label: root }))
	];
}

/** Skipped under every drive root (Windows style). */
export const FOLDER_ROOT_EXCLUSIONS: readonly string[] = ['$Recycle.Bin', 'System Volume Information'];

/** Skipped under the system root only (Windows style). */
export const SYSTEM_ROOT_EXCLUSIONS: readonly string[] = [
	'Windows',
	'Program Files',
	'Program Files (x86)',
	'ProgramData',
	'Recovery',
	'PerfLogs'
];

/** Skipped under every mounted file system's root (POSIX style). */
export const POSIX_FOLDER_ROOT_EXCLUSIONS: readonly string[] = ['lost+found'];

/**
 * Skipped under "/" (POSIX style): the kernel's virtual trees and the installed system, which a
 * search for the user's own files has no reason to walk.
 */
export const POSIX_SYSTEM_ROOT_EXCLUSIONS: readonly string[] = [
	'proc',
	'sys',
	'dev',
	'run',
	'boot',
	'bin',
	'sbin',
	'lib',
	'lib32',
	'lib64',
	'libx32',
	'usr',
	'etc',
	'var',
	'opt',
	'snap'
];
