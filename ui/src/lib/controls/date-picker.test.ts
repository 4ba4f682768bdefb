import { describe, expect, it } from 'vitest';
import { buildMonthGrid, formatDate, openingMonth, parseDate, yearRange } from './date-picker';

describe('parseDate', () => {
	it.each([
		['2024-02-29', '2024-02-29'],
		['  2024-03-01\u0085', '2024-03-01'],
		['1999-12-31', '1999-12-31']
	])('reads %j as %s', (text, expected) => {
		const date = parseDate(text);
		expect(date && formatDate(date)).toBe(expected);
		expect(date?.getHours()).toBe(0);
	});

	it.each([
		'2023-02-29',
		'2024-02-30',
		'2024-13-01',
		'2024-00-10',
		'2024-01-00',
		'2024-04-31',
		'2024-1-05',
		'2024-01-5',
		'24-01-05',
		'2024/01/05',
		'2024-01-05T00:00',
		''
	])('refuses %j', (text) => {
		expect(parseDate(text)).toBeNull();
	});

	it('keeps a two-digit year as written instead of taking it for 19xx', () => {
		expect(parseDate('0050-06-15')?.getFullYear()).toBe(50);
	});
});

describe('buildMonthGrid', () => {
	const now = new Date(2024, 8, 15);

	it('starts on the Sunday on or before the first, with 42 cells', () => {
		const grid = buildMonthGrid(new Date(2024, 8, 1), now); // 1 September 2024 is a Sunday
		expect(grid).toHaveLength(42);
		expect(grid[0]).toEqual({ iso: '2024-09-01', day: 1, inCurrentMonth: true, isToday: false });
		expect(grid[14]).toMatchObject({ iso: '2024-09-15', isToday: true });
		expect(grid[41]).toMatchObject({ iso: '2024-10-12', inCurrentMonth: false });
	});

	it('fills the first week from the previous month, across a year end', () => {
		const grid = buildMonthGrid(new Date(2025, 0, 1), now); // a Wednesday
		expect(grid.slice(0, 4).map((cell) => [cell.iso, cell.inCurrentMonth])).toEqual([
			['2024-12-29', false],
			['2024-12-30', false],
			['2024-12-31', false],
			['2025-01-01', true]
		]);
		expect(grid).toHaveLength(42);
	});
});

describe('openingMonth', () => {
	const now = new Date(2026, 4, 20);
	it.each([
		['2024-07-19', '2024-07-01'],
		['1949-03-10', '1950-03-01'],
		['2031-11-02', '2026-11-01'],
		['2024-02-30', '2026-05-01'],
		['', '2026-05-01']
	])('for %j opens on %s', (value, expected) => {
		expect(formatDate(openingMonth(value, now))).toBe(expected);
	});
});

it('lists the years from 1950 to the last one, ascending', () => {
	const years = yearRange(2026);
	expect([years[0], years.at(-1), years.length]).toEqual([1950, 2026, 77]);
});
