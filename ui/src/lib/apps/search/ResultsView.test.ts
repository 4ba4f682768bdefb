import { render, screen } from '@testing-library/svelte';
import { describe, expect, it } from 'vitest';
import ResultsView from './ResultsView.svelte';
import { rowIndentClass } from './controller/row-indent';
import { driveScanRowsOf } from './results/drive-rows';

function renderView(overrides: Record<string, unknown> = {}) {
	const props = {
		layoutMode: 'default',
		searching: false,
		searched: false,
		searchStatus: '',
		resultsLength: 0,
		driveScanTotal: 0,
		searchDurationLabel: '',
		driveScanRows: driveScanRowsOf([], {}),
		hasRows: false,
		treeRows: [],
		rowIndentClass,
		displayPath: (path: string) => path,
		isFolderScanning: () => false,
		isFolderEmpty: () => false,
		focusedFolderPath: null,
		focusEntries: null,
		groupedBuckets: [],
		toggleDirectory: () => {},
		focusFolder: () => {},
		openInExplorer: () => {},
		...overrides
	};
	return render(ResultsView, props as never);
}

describe('ResultsView status and result texts', () => {
	it('reads empty before any search', () => {
		renderView();
		expect(screen.getByText('Search Status Bar - Empty')).toBeTruthy();
		expect(screen.getByText('No results yet.')).toBeTruthy();
	});

	it('shows the status text while searching, with the elapsed time', () => {
		renderView({ searching: true, searched: true, searchStatus: '', searchDurationLabel: '300 ms' });
		expect(screen.getAllByText('Searching...')).toHaveLength(2);
		expect(screen.getByTitle('Elapsed search time').textContent).toContain('300 ms');
	});

	it('counts results and folders with their plurals once a search ends', () => {
		renderView({
			searched: true,
			searchStatus: 'Done (1 result)',
			resultsLength: 1,
			driveScanTotal: 1,
			driveScanRows: driveScanRowsOf(['/'], { '/': 1 })
		});
		expect(screen.getByText('1 result')).toBeTruthy();
		expect(screen.getByText('Total scanned: 1 folder')).toBeTruthy();
		expect(screen.getByText('1 folders')).toBeTruthy();
		expect(screen.getAllByText('-')).toHaveLength(3);
		expect(screen.getByText('Drive 4')).toBeTruthy();
		expect(screen.getByTitle('Last search duration').textContent).toContain('--');
		expect(screen.getByText('No files matched your criteria.')).toBeTruthy();
	});
});
