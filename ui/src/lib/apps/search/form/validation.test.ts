import { describe, expect, it } from 'vitest';
import { createDefaultSearchForm, type SearchForm } from './search-form';
import { readSizeBound, validateSearchForm } from './validation';

const messagesOf = (changes: Partial<SearchForm>, enforceFolderScopeSelection = false) =>
	validateSearchForm({ ...createDefaultSearchForm(), ...changes }, { enforceFolderScopeSelection }).map(
		(issue) => issue.message
	);

const DRIVE = 'Choose a specific drive or switch scope to All drives';
const FOLDER = 'Folder scope requires at least one selected folder';
const SIZE = 'Minimum size must be smaller than maximum size';
const UNREADABLE = 'Size must be a number of bytes, KB, MB or GB';
const MODIFIED = 'Modified start date must be earlier than end date';
const CREATED = 'Created start date must be earlier than end date';

describe('validateSearchForm', () => {
	it.each([
		['the default form', {}, []],
		['drive scope on ALL', { scopeMode: 'drive', scopeDrive: 'ALL' }, [DRIVE]],
		['drive scope on blanks', { scopeMode: 'drive', scopeDrive: '  ' }, [DRIVE]],
		['drive scope on a root', { scopeMode: 'drive', scopeDrive: '/home' }, []],
		['1 GB to 1000 MB', { sizeMin: '1', sizeMinUnit: 'GB', sizeMax: '1000' }, [SIZE]],
		['equal sizes', { sizeMin: '1024', sizeMinUnit: 'B', sizeMax: '1', sizeMaxUnit: 'KB' }, [SIZE]],
		['leading numbers with exponents', { sizeMin: ' 2e3x', sizeMax: '1.5e3 MB' }, [UNREADABLE, SIZE]],
		['1 KB to 1 MB', { sizeMin: '1', sizeMinUnit: 'KB', sizeMax: '1' }, []],
		['a minimum that is no number', { sizeMin: 'big', sizeMax: '0' }, [UNREADABLE]],
		['a minimum alone', { sizeMin: '5' }, []],
		['a fraction', { sizeMin: ' 1.5 ', sizeMax: '2' }, []],
		['a negative maximum', { sizeMax: '-5' }, [UNREADABLE]],
		['an exponent', { sizeMin: '1e3' }, [UNREADABLE]],
		['an unreadable size of a folder search', { kind: 'folder', sizeMin: '1e3' }, []],
		['more bytes than 64 bits hold', { sizeMax: '17179869184', sizeMaxUnit: 'GB' }, [UNREADABLE]],
		['the same modified day', { modifiedFrom: '2024-03-01', modifiedTo: '2024-03-01' }, [MODIFIED]],
		['a later created start', { createdFrom: '2024-03-02', createdTo: '2024-03-01' }, [CREATED]],
		['ordered dates', { modifiedFrom: '2024-03-01', modifiedTo: '2024-03-02' }, []],
		['an unreadable date', { modifiedFrom: '2024-02-30', modifiedTo: '2024-01-01' }, []],
		[
			'every check at once',
			{
				scopeMode: 'drive',
				scopeDrive: 'ALL',
				sizeMin: '2x',
				sizeMax: '1',
				modifiedFrom: '2024-01-02',
				modifiedTo: '2024-01-01',
				createdFrom: '2024-01-02',
				createdTo: '2024-01-01'
			},
			[DRIVE, UNREADABLE, SIZE, MODIFIED, CREATED]
		]
	] as [string, Partial<SearchForm>, string[]][])('%s', (_name, changes, expected) => {
		expect(messagesOf(changes)).toEqual(expected);
	});

	it('asks for a folder only when the folder rule is enforced', () => {
		expect(messagesOf({ scopeMode: 'folder' })).toEqual([]);
		expect(messagesOf({ scopeMode: 'folder' }, true)).toEqual([FOLDER]);
		expect(messagesOf({ scopeMode: 'folder', scopeFolders: ['/srv'] }, true)).toEqual([]);
	});
});

describe('readSizeBound', () => {
	it.each([
		['+10', ' kb ', 10240n],
		[' 007 ', 'B', 7n],
		['1.5', 'MB', 1572864n],
		[' 0.25 ', 'KB', 256n],
		['1.5', 'B', 1n],
		['0.0009765625', 'KB', 1n],
		['0.00097656249999999999', 'KB', 0n],
		['5', 'TB', 5n],
		['17179869183.999999999999', 'GB', 2n ** 64n - 1n],
		['18446744073709551615', '', 2n ** 64n - 1n],
		['18446744073709551616', 'B', null],
		['17179869184', 'GB', null],
		['-5', 'B', null],
		['1e3', 'B', null],
		['10 KB', 'B', null],
		['1.', 'B', null],
		['.5', 'B', null],
		['1,5', 'B', null],
		['+', 'B', null],
		['', 'B', null]
	])('reads %j %j as %s', (text, unit, bytes) => {
		expect(readSizeBound(text, unit)).toBe(bytes);
	});
});
