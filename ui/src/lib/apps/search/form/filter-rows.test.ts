import { describe, expect, it } from 'vitest';
import { buildFilterRows, toBackendQuery } from './filter-rows';
import { createDefaultSearchForm, type SearchForm } from './search-form';

function formWith(changes: Partial<SearchForm>): SearchForm {
	return { ...createDefaultSearchForm(), ...changes };
}

const kindsOf = (form: SearchForm) => buildFilterRows(form).map((row) => row.type);

describe('buildFilterRows', () => {
	it('gives the default form a drive row and a file row, and sends only the file row', () => {
		const rows = buildFilterRows(createDefaultSearchForm());
		expect(rows).toEqual([
			{ id: 0, type: 'drive', value: 'ALL', value2: '' },
			{ id: 1, type: 'file_only', value: '', value2: '' }
		]);
		expect(JSON.stringify(toBackendQuery(rows))).toBe(
			'{"filters":[{"id":1,"type":"file_only","value":"","value2":""}]}'
		);
	});

	it('puts every field in its fixed place with consecutive ids', () => {
		const rows = buildFilterRows(
			formWith({
				query: '  report ',
				extensionInput: 'pdf',
				pathContainsInput: 'work',
				pathPrefix: ' /home/me ',
				scopeMode: 'folder',
				scopeFolders: ['/home/me'],
				excludedFolders: ['/proc'],
				includeHidden: true,
				readonlyOnly: true,
				sizeMin: ' 2 ',
				sizeMinUnit: 'KB',
				sizeMax: '3',
				modifiedFrom: '2024-01-01',
				createdTo: '2024-02-01'
			})
		);
		expect(rows.map(({ id, type, value }) => [id, type, value])).toEqual([
			[0, 'name_contains', 'report'],
			[1, 'extension', '.pdf'],
			[2, 'path_contains', 'work'],
			[3, 'path_prefix', '/home/me'],
			[4, 'drive', 'ALL'],
			[5, 'subfolder', '/home/me'],
			[6, 'exclude_path_prefix', '/proc'],
			[7, 'file_only', ''],
			[8, 'hidden', ''],
			[9, 'readonly', ''],
			[10, 'size_gt', '2'],
			[11, 'size_lt', '3'],
			[12, 'modified_after', '2024-01-01'],
			[13, 'created_before', '2024-02-01']
		]);
		expect(rows.filter((row) => 'unit' in row).map((row) => row.unit)).toEqual(['KB', 'MB']);
	});

	it('keeps one row per distinct extension and drops extensions and sizes for folders', () => {
		const extensionInput = '.PDF;docx,,pdf';
		expect(buildFilterRows(formWith({ extensionInput })).slice(0, 2)).toMatchObject([
			{ type: 'extension', value: '.pdf' },
			{ type: 'extension', value: '.docx' }
		]);
		expect(kindsOf(formWith({ extensionInput, kind: 'folder', sizeMin: '1', sizeMax: '2' }))).toEqual(
			['drive', 'folder_only']
		);
	});

	it('keeps repeated path fragments', () => {
		expect(kindsOf(formWith({ pathContainsInput: 'src; src' }))).toEqual([
			'path_contains',
			'path_contains',
			'drive',
			'file_only'
		]);
	});

	it('writes folder scope as one subfolder row that the query leaves out', () => {
		const rows = buildFilterRows(
			formWith({ scopeMode: 'folder', scopeFolders: ['  D:\\Work ', 'D:\\Work', 'E:\\'] })
		);
		expect(rows.slice(0, 2)).toMatchObject([
			{ type: 'drive', value: 'ALL' },
			{ type: 'subfolder', value: 'D:\\Work\nE:\\' }
		]);
		expect(toBackendQuery(rows).filters.map((row) => row.type)).toEqual(['file_only']);
	});

	it.each([
		['drive', 'D:\\', 'D:\\'],
		['drive', '', 'ALL'],
		['all', 'D:\\', 'ALL'],
		['folder', '/mnt/data', 'ALL']
	] as const)('scope %s with drive %j gives the drive row %j', (scopeMode, scopeDrive, value) => {
		expect(buildFilterRows(formWith({ scopeMode, scopeDrive }))[0]).toMatchObject({
			type: 'drive',
			value
		});
	});

	it.each([
		[{ modifiedFrom: '2024-01-01' }, [['modified_after', '2024-01-01', '']]],
		[{ modifiedTo: '2024-01-01' }, [['modified_before', '2024-01-01', '']]],
		[{ modifiedFrom: ' 2024-01-01', modifiedTo: '2024-02-01 ' }, [['modified_range', ' 2024-01-01', '2024-02-01 ']]],
		[{ createdFrom: '2024-01-01', modifiedTo: '  ' }, [['created_after', '2024-01-01', '']]]
	])('writes the dates %j as %j without a unit', (dates, expected) => {
		const rows = buildFilterRows(formWith(dates)).slice(2);
		expect(rows.map(({ type, value, value2 }) => [type, value, value2])).toEqual(expected);
		expect(rows.every((row) => !('unit' in row))).toBe(true);
	});
});
