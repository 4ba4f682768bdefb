// Dates of the date picker: local calendar days written "%Y-%m-%d", and the month grid.
import { trimWhiteSpace } from '$lib/apps/search/form/text';

export const FIRST_YEAR = 1950;
export const WEEKDAY_LABELS = ['Su', 'Mo', 'Tu', 'We', 'Th', 'Fr', 'Sa'] as const;
export const GRID_CELLS = 42;

export interface DayCell {
	iso: string;
	day: number;
	inCurrentMonth: boolean;
	isToday: boolean;
}

/** A local date at 00:00; built with setFullYear so years below 100 are not taken for 19xx. */
function localDate(year: number, monthIndex: number, day: number): Date {
	const date = new Date(2000, 0, 1);
	date.setFullYear(year, monthIndex, day);
	return date;
}

/** The local date a text names, or null; a day the calendar would roll over is no date. */
export function parseDate(text: string): Date | null {
	const match = /^(\d{4})-(\d{2})-(\d{2})$/.exec(trimWhiteSpace(text));
	if (!match) return null;
	const [year, month, day] = match.slice(1).map(Number);
	const date = localDate(year, month - 1, day);
	const sameDay =
		date.getFullYear() === year && date.getMonth() === month - 1 && date.getDate() === day;
	return sameDay ? date : null;
}

const pad2 = (value: number) => String(value).padStart(2, '0');

export function formatDate(date: Date): string {
	return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

export function firstOfMonth(date: Date): Date {
	return localDate(date.getFullYear(), date.getMonth(), 1);
}

/** The calendar's last year is the current one, read when asked so a page left open over New Year gains it. */
export function currentLastYear(now: Date = new Date()): number {
	return now.getFullYear();
}

export function yearRange(lastYear: number): number[] {
	return Array.from({ length: Math.max(0, lastYear - FIRST_YEAR + 1) }, (_, i) => FIRST_YEAR + i);
}

export function clampToYearRange(monthStart: Date, lastYear: number): Date {
	const year = Math.min(Math.max(monthStart.getFullYear(), FIRST_YEAR), lastYear);
	return localDate(year, monthStart.getMonth(), 1);
}

/** The month the calendar opens on: that of the value when it is a date, else today's. */
export function openingMonth(value: string, now: Date = new Date()): Date {
	return clampToYearRange(firstOfMonth(parseDate(value) ?? now), currentLastYear(now));
}

/** Six weeks from the Sunday on or before the first of the month. */
export function buildMonthGrid(viewMonth: Date, now: Date = new Date()): DayCell[] {
	const year = viewMonth.getFullYear();
	const month = viewMonth.getMonth();
	const offset = localDate(year, month, 1).getDay();
	return Array.from({ length: GRID_CELLS }, (_, i) => {
		const date = localDate(year, month, 1 - offset + i);
		return {
			iso: formatDate(date),
			day: date.getDate(),
			inCurrentMonth: date.getMonth() === month,
			isToday:
				date.getFullYear() === now.getFullYear() &&
				date.getMonth() === now.getMonth() &&
				date.getDate() === now.getDate()
		};
	});
}

export const monthOptions: { value: number; label: string }[] = Array.from({ length: 12 }, (_, m) => ({
	value: m,
	label: new Intl.DateTimeFormat(undefined, { month: 'short' }).format(new Date(2000, m, 1))
}));

const longFormat = new Intl.DateTimeFormat(undefined, {
	year: 'numeric',
	month: 'short',
	day: '2-digit'
});

/** The value as the field shows it, or null when it is not a date. */
export function displayDate(value: string): string | null {
	const date = parseDate(value);
	return date ? longFormat.format(date) : null;
}

export function monthHeading(viewMonth: Date): string {
	return `${monthOptions[viewMonth.getMonth()].label} ${viewMonth.getFullYear()}`;
}
