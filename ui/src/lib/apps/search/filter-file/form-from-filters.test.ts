import { describe, expect, it } from 'vitest';
import { buildFilterRows } from '../form/filter-rows';
import { createDefaultSearchForm, type FilterRow, type SearchForm } from '../form/search-form';
import { searchFormFromFilters } from './form-from-filters';
import { fromSavedFile, parseSavedFile, serializeSearchProfile, toSavedFile } from './saved-file';

type HandRow = [FilterRow['type'], string?, string?, string?];

function rows(...hand: HandRow[]): FilterRow[] {
	return hand.map(([type, value = '', value2 = '', unit], id) => ({
		id,
		type,
		value,
		value2,
		...(unit === undefined ? {} : { unit })
	}));
}

function formWith(changes: Partial<SearchForm>): SearchForm {
	return { ...createDefaultSearchForm(), ...changes };
}

describe('searchFormFromFilters', () => {
	it.each([
		['no rows', rows(), {}],
		['the first of two name rows', rows(['name_contains', 'a'], ['name_contains', 'b']), { query: 'a' }],
		[
			'extension rows, some holding several',
			rows(['extension', '.PDF, txt'], ['extension', 'pdf;zip']),
			{ extensionInput: '.pdf, .txt, .zip' }
		],
		[
			'path fragments, trimmed, blanks dropped',
			rows(['path_contains', ' src '], ['path_contains', ' '], ['path_contains', 'a,b']),
			{ pathContainsInput: 'src, a,b' }
		],
		['a drive root', rows(['drive', ' /home ']), { scopeMode: 'drive', scopeDrive: '/home' }],
		['a drive row of ALL', rows(['drive', 'ALL']), {}],
		[
			'a drive and subfolders, where the folders win',
			rows(['drive', 'D:\\'], ['subfolder', ' D:\\a\r\nD:\\b'], ['subfolder', 'D:\\a']),
			{ scopeMode: 'folder', scopeDrive: 'D:\\', scopeFolders: ['D:\\a', 'D:\\b'] }
		],
		[
			'excluded folders of several rows',
			rows(['exclude_path_prefix', '/proc\n/sys'], ['exclude_path_prefix', '/sys\n\n/dev']),
			{ excludedFolders: ['/proc', '/sys', '/dev'] }
		],
		['folders only', rows(['folder_only']), { kind: 'folder' }],
		['both kinds, where files win', rows(['folder_only'], ['file_only']), { kind: 'file' }],
		['flags', rows(['readonly'], ['hidden']), { includeHidden: true, readonlyOnly: true }],
		[
			'sizes with and without units',
			rows(['size_gt', '5'], ['size_lt', '2', '', 'GB'], ['size_gt', '9', '', 'KB']),
			{ sizeMin: '5', sizeMinUnit: 'B', sizeMax: '2', sizeMaxUnit: 'GB' }
		],
		[
			'units the back end reads as KB and as bytes',
			rows(['size_gt', '5', '', ' kb '], ['size_lt', '7', '', 'TB']),
			{ sizeMin: '5', sizeMinUnit: 'KB', sizeMax: '7', sizeMaxUnit: 'B' }
		],
		[
			'a range before single bounds',
			rows(['modified_after', '2020-01-01'], ['modified_range', '2021-01-01', '2022-01-01']),
			{ modifiedFrom: '2021-01-01', modifiedTo: '2022-01-01' }
		],
		[
			'single bounds',
			rows(['created_before', '2022-01-01'], ['created_after', '2021-01-01']),
			{ createdFrom: '2021-01-01', createdTo: '2022-01-01' }
		]
	] as [string, FilterRow[], Partial<SearchForm>][])('%s', (_name, given, expected) => {
		expect(searchFormFromFilters(given)).toEqual(formWith(expected));
	});
});

describe('a form through a filter file and back', () => {
	const throughFile = (form: SearchForm) =>
		searchFormFromFilters(
			fromSavedFile(parseSavedFile(serializeSearchProfile(toSavedFile(buildFilterRows(form)))))
		);

	it('comes back whole when every field is used', () => {
		const form = formWith({
			query: 'report',
			extensionInput: '.pdf, .docx',
			pathContainsInput: 'work, "quoted" \\ back',
			pathPrefix: '/home/me',
			scopeMode: 'folder',
			scopeFolders: ['/home/me/a\\b', '/srv/ünïcode'],
			excludedFolders: ['/proc', '/home/me/.cache'],
			includeHidden: true,
			readonlyOnly: true,
			sizeMin: '1.5',
			sizeMinUnit: 'KB',
			sizeMax: '2',
			sizeMaxUnit: 'GB',
			modifiedFrom: '2024-01-01',
			modifiedTo: '2024-06-30',
			createdFrom: '2023-05-05'
		});
		expect(throughFile(form)).toEqual(form);
	});

	it('keeps a drive scope and a folder search, trimming what the rows trim', () => {
		const form = formWith({
			query: ' padded ',
			pathContainsInput: 'a;b\nc',
			scopeMode: 'drive',
			scopeDrive: '/mnt/data',
			kind: 'folder',
			createdTo: '2024-01-01'
		});
		expect(throughFile(form)).toEqual({ ...form, query: 'padded', pathContainsInput: 'a, b, c' });
	});
});
