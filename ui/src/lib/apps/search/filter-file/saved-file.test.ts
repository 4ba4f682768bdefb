import { describe, expect, it } from 'vitest';
import { buildFilterRows } from '../form/filter-rows';
import { defaultExcludedFolders } from '../form/paths';
import { createDefaultSearchForm } from '../form/search-form';
import { fromSavedFile, parseSavedFile, serializeSearchProfile, toSavedFile } from './saved-file';

describe('writing a filter file', () => {
	it('writes the default form with its exclusions as three rows, two-space indented', () => {
		const form = createDefaultSearchForm();
		form.excludedFolders = defaultExcludedFolders(['C:\\', 'D:\\'], 'windows');
		const text = serializeSearchProfile(toSavedFile(buildFilterRows(form)));
		const excluded = JSON.stringify(form.excludedFolders.join('\n'));
		expect(text).toBe(
			[
				'{',
				'  "version": 1,',
				'  "filters": [',
				'    {',
				'      "type": "drive",',
				'      "value": "ALL"',
				'    },',
				'    {',
				'      "type": "exclude_path_prefix",',
				`      "value": ${excluded}`,
				'    },',
				'    {',
				'      "type": "file_only"',
				'    }',
				'  ]',
				'}'
			].join('\n')
		);
		expect(excluded.split('\\n')).toHaveLength(10);
	});

	it('writes only the slots each kind uses', () => {
		const profile = toSavedFile([
			{ id: 4, type: 'size_gt', value: '5', value2: 'x', unit: 'KB' },
			{ id: 5, type: 'size_lt', value: '9', value2: '', unit: '' },
			{ id: 6, type: 'created_range', value: '2024-01-01', value2: '2024-02-01', unit: 'GB' },
			{ id: 7, type: 'hidden', value: 'stray', value2: '' }
		]);
		expect(profile.filters).toEqual([
			{ type: 'size_gt', value: '5', unit: 'KB' },
			{ type: 'size_lt', value: '9' },
			{ type: 'created_range', value: '2024-01-01', value2: '2024-02-01' },
			{ type: 'hidden' }
		]);
	});
});

describe('parseSavedFile', () => {
	const withRow = (row: unknown) => JSON.stringify({ version: 1, filters: [{ type: 'hidden' }, row] });

	it.each([
		['null', 'expected an object'],
		['"text"', 'expected an object'],
		['true', 'expected an object'],
		['[]', 'unsupported version or malformed filters'],
		['{"version": "1", "filters": []}', 'unsupported version or malformed filters'],
		['{"version": 2, "filters": []}', 'unsupported version or malformed filters'],
		['{"version": 1, "filters": {}}', 'unsupported version or malformed filters'],
		['{"version": 1}', 'unsupported version or malformed filters'],
		[withRow(null), 'filter entry is malformed'],
		[withRow('hidden'), 'filter entry is malformed'],
		[withRow({ type: 'Extension', value: 'pdf' }), 'unknown filter type'],
		[withRow({ type: 'toString' }), 'unknown filter type'],
		[withRow({}), 'unknown filter type'],
		[withRow(['hidden']), 'unknown filter type'],
		[withRow({ type: 'extension', value: null }), 'filter value must be a string'],
		[withRow({ type: 'extension', value: 3 }), 'filter value must be a string'],
		[withRow({ type: 'created_range', value: '', value2: [] }), 'filter second value must be a string'],
		[withRow({ type: 'size_gt', value: '1', unit: 1024 }), 'filter unit must be a string']
	])('refuses %s: %s', (text, problem) => {
		expect(() => parseSavedFile(text)).toThrow(new Error(`Invalid filter file: ${problem}`));
	});

	it('fails on broken JSON with the reader\'s own error', () => {
		expect(() => parseSavedFile('{"version": 1,')).toThrow(SyntaxError);
	});

	it('reads the rows, ignoring other keys, and fills what each kind needs', () => {
		const profile = parseSavedFile(
			JSON.stringify({
				version: 1,
				author: 'me',
				filters: [
					{ type: 'hidden', value: 'dropped', unit: 'KB' },
					{ type: 'size_gt', value: '10', note: 'ignored' },
					{ type: 'drive' },
					{ type: 'subfolder', value: '/a\n/b', value2: 'x', unit: 'MB' },
					{ type: 'extension', value: '.pdf', value2: 'x', unit: 'MB' },
					{ type: 'modified_range', value: '2024-01-01' }
				]
			})
		);
		expect(fromSavedFile(profile, 0)).toEqual([
			{ id: 0, type: 'hidden', value: '', value2: '' },
			{ id: 1, type: 'size_gt', value: '10', value2: '', unit: 'B' },
			{ id: 2, type: 'drive', value: 'ALL', value2: '' },
			{ id: 3, type: 'subfolder', value: '/a\n/b', value2: '' },
			{ id: 4, type: 'extension', value: '.pdf', value2: '' },
			{ id: 5, type: 'modified_range', value: '2024-01-01', value2: '' }
		]);
	});
});
