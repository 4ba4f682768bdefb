import { fireEvent, render, screen, within } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { advancedFiltersDialogView } from '$lib/lazy/deferred-views';
import SearchBuilderPanel from './SearchBuilderPanel.svelte';
import { FAKE_VIEWPORT_HEIGHT, stubViewportSizes } from './fake-viewport';
import {
	createDefaultSearchForm,
	driveOptionsFor,
	popularExtensionOptions,
	sizeUnitOptions,
	type SearchForm
} from './form/search-form';

type PanelProps = Parameters<typeof render<typeof SearchBuilderPanel>>[1] & Record<string, unknown>;

function renderPanel(overrides: Record<string, unknown> = {}) {
	const searchForm: SearchForm = $state(createDefaultSearchForm());
	const props = {
		searching: false,
		searched: false,
		resultsLength: 0,
		hasContradiction: false,
		validationIssues: [],
		searchForm,
		showAdvanced: false,
		selectedExtensionTokens: [],
		driveOptions: driveOptionsFor(['/', '/home']),
		popularExtensionOptions,
		sizeUnitOptions,
		onSearch: vi.fn(),
		onStop: vi.fn(),
		onClearResults: vi.fn(),
		onResetForm: vi.fn(),
		onSetShowAdvanced: vi.fn(),
		onEnsureDriveScopeSelection: vi.fn(),
		onPickScopeFolders: vi.fn(),
		onRemoveScopeFolder: vi.fn(),
		onPickExcludedFolders: vi.fn(),
		onRemoveExcludedFolder: vi.fn(),
		onTogglePopularExtension: vi.fn(),
		onNormalizeExtensionInput: vi.fn(),
		onRemoveExtensionToken: vi.fn(),
		displayPath: (path: string) => path,
		...overrides
	};
	render(SearchBuilderPanel, props as PanelProps);
	return props;
}

const button = (name: string) => screen.getByRole('button', { name });

beforeEach(stubViewportSizes);

describe('SearchBuilderPanel buttons', () => {
	const issue = { message: 'Choose a specific drive or switch scope to All drives' };

	it.each([
		{
			state: 'idle, nothing searched',
			props: {},
			primary: 'Search',
			primaryEnabled: true,
			clearEnabled: false,
			resetEnabled: true
		},
		{
			state: 'idle after a search that found nothing',
			props: { searched: true },
			primary: 'Search',
			primaryEnabled: true,
			clearEnabled: true,
			resetEnabled: true
		},
		{
			state: 'idle with an issue',
			props: { hasContradiction: true, validationIssues: [issue] },
			primary: 'Blocked',
			primaryEnabled: false,
			clearEnabled: false,
			resetEnabled: true
		},
		{
			state: 'searching with an issue',
			props: { searching: true, searched: true, resultsLength: 3, hasContradiction: true, validationIssues: [issue] },
			primary: 'Stop',
			primaryEnabled: true,
			clearEnabled: false,
			resetEnabled: false
		}
	])('$state: $primary', ({ props, primary, primaryEnabled, clearEnabled, resetEnabled }) => {
		renderPanel(props);
		expect(button(primary)).toHaveProperty('disabled', !primaryEnabled);
		expect(button('Clear Results')).toHaveProperty('disabled', !clearEnabled);
		expect(button('Reset Form')).toHaveProperty('disabled', !resetEnabled);
	});

	it('stops while searching and searches otherwise', async () => {
		const searching = renderPanel({ searching: true, searched: true });
		await fireEvent.click(button('Stop'));
		expect(searching.onStop).toHaveBeenCalledOnce();
		expect(searching.onSearch).not.toHaveBeenCalled();
		document.body.innerHTML = '';

		const idle = renderPanel();
		await fireEvent.click(button('Search'));
		expect(idle.onSearch).toHaveBeenCalledOnce();
	});

	it('lists every issue in order only while there is a contradiction', () => {
		const issues = [{ message: 'first issue' }, { message: 'second issue' }];
		renderPanel({ hasContradiction: true, validationIssues: issues });
		const box = screen.getByRole('alert');
		expect([...box.querySelectorAll('p')].map((p) => p.textContent)).toEqual([
			'first issue',
			'second issue'
		]);
		document.body.innerHTML = '';
		renderPanel({ validationIssues: [] });
		expect(screen.queryByRole('alert')).toBeNull();
	});
});

describe('SearchBuilderPanel form controls', () => {
	it('edits kind and flags in the form, with pressed states', async () => {
		const { searchForm } = renderPanel();
		await fireEvent.click(button('Folders'));
		await fireEvent.click(button('Hidden'));
		expect(searchForm.kind).toBe('folder');
		expect(searchForm.includeHidden).toBe(true);
		expect(button('Hidden').getAttribute('aria-pressed')).toBe('true');
		expect(button('Read only').getAttribute('aria-pressed')).toBe('false');
	});

	it('keeps drive and folders when the scope changes, and asks for a drive on One Drive', async () => {
		const props = renderPanel();
		props.searchForm.scopeFolders = ['/srv/data'];
		await fireEvent.click(button('Folder'));
		expect(await screen.findByText('/srv/data')).toBeTruthy();
		await fireEvent.click(button('One Drive'));
		expect(props.onEnsureDriveScopeSelection).toHaveBeenCalledOnce();
		expect(button('Drive scope')).toBeTruthy();
		await fireEvent.click(button('Folder'));
		expect(await screen.findByText('/srv/data')).toBeTruthy();
		expect(props.searchForm.scopeFolders).toEqual(['/srv/data']);
	});
});

// jsdom measures no row, so the virtual list keeps its rows hidden: they are found with `hidden`,
// by their text or by their label.
const drawnRows = (list: HTMLElement) => within(list).getAllByRole('listitem', { hidden: true });

describe('the scope folder list', () => {
	it('draws only the folders in view of a long list, and reaches and removes the last', async () => {
		const folders = Array.from({ length: 5000 }, (_, i) => `/data/${i}`);
		const props = renderPanel();
		props.searchForm.scopeFolders = folders;
		await fireEvent.click(button('Folder'));
		const list = screen.getByRole('group', { name: 'Selected folders' });
		await within(list).findByText('/data/10');
		expect(drawnRows(list).length).toBeLessThan(100);

		// As far as a browser lets it scroll: the content's height less the viewport's.
		const content = list.firstElementChild as HTMLElement;
		list.scrollTop = Number.parseFloat(content.style.height) - FAKE_VIEWPORT_HEIGHT;
		await fireEvent.scroll(list);
		const last = (await within(list).findByText('/data/4999')).closest('li')!;
		expect(within(list).queryByText('/data/0')).toBeNull();
		await fireEvent.click(within(last).getByLabelText('Remove selected folder'));
		expect(props.onRemoveScopeFolder).toHaveBeenCalledExactlyOnceWith('/data/4999');
	});

	it('shows a folder listed twice twice', async () => {
		const props = renderPanel();
		props.searchForm.scopeFolders = ['/a', '/b', '/a'];
		await fireEvent.click(button('Folder'));
		const list = screen.getByRole('group', { name: 'Selected folders' });
		await within(list).findByText('/b');
		expect(drawnRows(list).map((row) => row.textContent?.trim())).toEqual(['/a', '/b', '/a']);
	});
});

// The dialog is a chunk of its own: it is loaded before any test opens it, so opening renders it
// at once instead of a test waiting on a clock for the load.
await advancedFiltersDialogView.load();

function renderOpenDialog() {
	const props = renderPanel({ showAdvanced: true });
	screen.getByRole('dialog', { name: 'Advanced Filters' });
	return props;
}

describe('Advanced Filters dialog', () => {
	it('shows three excluded folders and counts the rest from the fourth on', async () => {
		const { searchForm } = renderOpenDialog();
		searchForm.excludedFolders = ['/a', '/b', '/c'];
		flushSync();
		expect(screen.queryByText(/more$/)).toBeNull();
		searchForm.excludedFolders = ['/a', '/b', '/c', '/d'];
		flushSync();
		expect(screen.getByText('+1 more')).toBeTruthy();
	});

	it('stores the size fields as typed text', async () => {
		const { searchForm } = renderOpenDialog();
		const min = screen.getByPlaceholderText('Min');
		await fireEvent.input(min, { target: { value: '5' } });
		expect(searchForm.sizeMin).toBe('5');
		await fireEvent.input(min, { target: { value: '' } });
		expect(searchForm.sizeMin).toBe('');
	});

	it('closes only the excluded-folder dialog from its backdrop', async () => {
		const props = renderOpenDialog();
		await fireEvent.click(button('Edit'));
		const excluded = screen.getByRole('dialog', { name: 'Excluded Folders' });
		expect(within(excluded).getByRole('button', { name: 'Clear all' })).toHaveProperty('disabled', true);
		const backdrops = screen.getAllByRole('button', { name: 'Close dialog' });
		await fireEvent.click(backdrops[backdrops.length - 1]);
		expect(screen.queryByRole('dialog', { name: 'Excluded Folders' })).toBeNull();
		expect(screen.getByRole('dialog', { name: 'Advanced Filters' })).toBeTruthy();
		expect(props.onSetShowAdvanced).not.toHaveBeenCalled();
	});

	it('lists the excluded folders, each with its own remove button', async () => {
		const props = renderOpenDialog();
		props.searchForm.excludedFolders = Array.from({ length: 5000 }, (_, i) => `/skip/${i}`);
		await fireEvent.click(button('Edit'));
		const list = screen.getByRole('group', { name: 'Excluded folders' });
		await within(list).findByText('/skip/10');
		expect(drawnRows(list).length).toBeLessThan(100);
		await fireEvent.click(within(list).getByLabelText('Remove excluded folder /skip/1'));
		expect(props.onRemoveExcludedFolder).toHaveBeenCalledExactlyOnceWith('/skip/1');
	});
});
