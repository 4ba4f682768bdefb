import { fireEvent, render, screen } from '@testing-library/svelte';
import { createRawSnippet } from 'svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import DatePicker from './DatePicker.svelte';
import { formatDate } from './date-picker';
import ModalDialog from './ModalDialog.svelte';
import SelectMenu from './SelectMenu.svelte';

const options = [
	{ value: 'a', label: 'Alpha' },
	{ value: 'b', label: 'Beta' }
];

describe('SelectMenu', () => {
	const button = () => screen.getByRole('button', { name: 'Pick' });
	const isOpen = () => screen.queryByRole('listbox') !== null;

	it('does not open without options', async () => {
		render(SelectMenu, { ariaLabel: 'Pick', options: [] });
		await fireEvent.click(button());
		expect(isOpen()).toBe(false);
		expect(button().textContent).toContain('Select...');
	});

	it('shows the chosen label, reports the choice and closes', async () => {
		const onChange = vi.fn();
		render(SelectMenu, { ariaLabel: 'Pick', options, value: 'a', onChange });
		expect(button().textContent).toContain('Alpha');
		await fireEvent.click(button());
		expect(screen.getByRole('option', { name: 'Alpha' }).getAttribute('aria-selected')).toBe('true');
		await fireEvent.click(screen.getByRole('option', { name: 'Beta' }));
		expect(onChange).toHaveBeenCalledWith('b');
		expect(isOpen()).toBe(false);
		expect(button().textContent).toContain('Beta');
	});

	it('closes on Escape and on a press outside, not on a press inside', async () => {
		render(SelectMenu, { ariaLabel: 'Pick', options });
		await fireEvent.click(button());
		await fireEvent.pointerDown(screen.getByRole('listbox'));
		expect(isOpen()).toBe(true);
		await fireEvent.keyDown(window, { key: 'Escape' });
		expect(isOpen()).toBe(false);
		await fireEvent.click(button());
		await fireEvent.pointerDown(document.body);
		expect(isOpen()).toBe(false);
	});
});

describe('ModalDialog', () => {
	it('closes through its backdrop only, never on Escape', async () => {
		const onClose = vi.fn();
		const children = createRawSnippet(() => ({ render: () => '<p>Body</p>' }));
		render(ModalDialog, { open: true, title: 'Filters', onClose, children });
		expect(screen.getByRole('dialog', { name: 'Filters' }).textContent).toContain('Body');
		await fireEvent.keyDown(window, { key: 'Escape' });
		await fireEvent.click(screen.getByRole('dialog', { name: 'Filters' }));
		expect(onClose).not.toHaveBeenCalled();
		await fireEvent.click(screen.getByRole('button', { name: 'Close dialog' }));
		expect(onClose).toHaveBeenCalledTimes(1);
	});
});

describe('the modal frame', () => {
	it('keeps Tab among the dialog\'s own controls, round from either end', async () => {
		vi.spyOn(HTMLElement.prototype, 'getClientRects').mockReturnValue([{}] as unknown as DOMRectList);
		const children = createRawSnippet(() => ({
			render: () => '<div><button>First</button><input aria-label="Middle" /><button>Last</button></div>'
		}));
		render(ModalDialog, { open: true, title: 'Filters', onClose: vi.fn(), children });
		const [first, last] = [screen.getByRole('button', { name: 'First' }), screen.getByRole('button', { name: 'Last' })];
		last.focus();
		await fireEvent.keyDown(last, { key: 'Tab' });
		expect(document.activeElement).toBe(first);
		await fireEvent.keyDown(first, { key: 'Tab', shiftKey: true });
		expect(document.activeElement).toBe(last);
		const box = screen.getByRole('dialog');
		box.focus();
		await fireEvent.keyDown(box, { key: 'Tab', shiftKey: true });
		expect(document.activeElement).toBe(last);
		const middle = screen.getByRole('textbox', { name: 'Middle' });
		middle.focus();
		expect(await fireEvent.keyDown(middle, { key: 'Tab' })).toBe(true);
		expect(document.activeElement).toBe(middle);
	});
});

describe('DatePicker', () => {
	afterEach(() => vi.useRealTimers());

	const field = () => screen.getByRole('button', { name: 'When' });
	const calendar = () => screen.queryByRole('dialog', { name: 'When' });
	const selectedCells = () =>
		screen.getAllByRole('gridcell').filter((cell) => cell.getAttribute('aria-selected') === 'true');

	it('clears the date when the selected day is chosen again', async () => {
		render(DatePicker, { ariaLabel: 'When', value: '2024-03-05' });
		await fireEvent.click(field());
		expect(selectedCells().map((cell) => cell.getAttribute('aria-label'))).toEqual(['2024-03-05']);
		await fireEvent.click(screen.getByRole('gridcell', { name: '2024-03-05' }));
		expect(calendar()).toBeNull();
		expect(field().textContent).toContain('Select date');
		expect(screen.queryByRole('button', { name: 'Clear date' })).toBeNull();
	});

	it('shows a date it cannot read as the placeholder and opens on the current month', async () => {
		vi.useFakeTimers({ toFake: ['Date'], now: new Date(2026, 4, 20) });
		render(DatePicker, { ariaLabel: 'When', value: '2024-02-30' });
		expect(field().textContent).toContain('Select date');
		await fireEvent.click(field());
		expect(screen.getAllByRole('gridcell')).toHaveLength(42);
		expect(selectedCells()).toEqual([]);
		expect(screen.getByRole('gridcell', { name: '2026-05-20' })).toBeTruthy();
	});

	it('"Today" keeps today, "Clear" empties and stays open, Escape and the backdrop close', async () => {
		const today = formatDate(new Date());
		render(DatePicker, { ariaLabel: 'When', value: today });
		await fireEvent.click(field());
		await fireEvent.click(screen.getByRole('button', { name: 'Today' }));
		expect(calendar()).toBeNull();
		await fireEvent.click(field());
		expect(selectedCells().map((cell) => cell.getAttribute('aria-label'))).toEqual([today]);

		await fireEvent.click(screen.getByRole('button', { name: 'Clear' }));
		expect(calendar()).not.toBeNull();
		expect(selectedCells()).toEqual([]);
		await fireEvent.keyDown(window, { key: 'Escape' });
		expect(calendar()).toBeNull();

		await fireEvent.click(field());
		await fireEvent.click(screen.getByRole('grid', { name: 'When' }));
		expect(calendar()).not.toBeNull();
		await fireEvent.click(calendar()!);
		expect(calendar()).toBeNull();
	});
});
