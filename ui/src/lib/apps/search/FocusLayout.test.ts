import { fireEvent, render, screen } from '@testing-library/svelte';
import { createRawSnippet } from 'svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import FocusLayout from './FocusLayout.svelte';
import { stubViewportSizes } from './fake-viewport';
import { buildResultTree, findTreeNode } from './results/tree';

const tree = buildResultTree(
	['/home/me/my.docx', '/home/me/notes.txt', '/home/me/Docs/a.txt'].map((path) => ({ path, is_dir: false })),
	[],
	[],
	'posix'
);

beforeEach(stubViewportSizes);

function renderFocus(focusedFolderPath: string | null) {
	const focusFolder = vi.fn();
	const openFileMenu = vi.fn();
	const closeMenus = vi.fn();
	const node = focusedFolderPath === null ? null : findTreeNode(tree, focusedFolderPath);
	render(FocusLayout, {
		tree: createRawSnippet(() => ({ render: () => '<div>tree rows</div>' })),
		focusedFolderPath,
		focusEntries: node ? node.children : tree,
		filterText: '',
		displayPath: (path: string) => path,
		focusFolder,
		openFolderMenu: vi.fn(),
		openFileMenu,
		closeMenus
	});
	return { focusFolder, openFileMenu, closeMenus };
}

describe('FocusLayout', () => {
	it.each([
		['/home/me', '/home'],
		['/home', '/'],
		['/', null]
	])('Back from %s focuses %s', async (from, to) => {
		const { focusFolder } = renderFocus(from);
		expect(screen.getByLabelText<HTMLInputElement>('Focused folder').value).toBe(from);
		await fireEvent.click(screen.getByRole('button', { name: 'Go to parent folder' }));
		expect(focusFolder).toHaveBeenCalledExactlyOnceWith(to);
	});

	it('reads "Top level" with Back disabled when no folder is focused', () => {
		renderFocus(null);
		expect(screen.getByLabelText<HTMLInputElement>('Focused folder').value).toBe('Top level');
		expect(screen.getByRole<HTMLButtonElement>('button', { name: 'Go to parent folder' }).disabled).toBe(true);
	});

	it('filters the entries by name, focuses a folder on click and opens the file menu for a file', async () => {
		const { focusFolder, openFileMenu, closeMenus } = renderFocus('/home/me');
		expect(await screen.findByText('notes.txt')).toBeTruthy();
		await fireEvent.input(screen.getByPlaceholderText('Search this folder'), { target: { value: 'DOC' } });
		expect(screen.queryByText('notes.txt')).toBeNull();

		await fireEvent.click(await screen.findByText('Docs'));
		expect(closeMenus).toHaveBeenCalled();
		expect(focusFolder).toHaveBeenCalledWith('/home/me/Docs');

		await fireEvent.click(screen.getByText('my.docx'));
		expect(openFileMenu).toHaveBeenCalledWith(expect.anything(), '/home/me/my.docx', 'my.docx');
	});

	it('says so when the filter leaves nothing', async () => {
		renderFocus('/home/me');
		await fireEvent.input(screen.getByPlaceholderText('Search this folder'), { target: { value: 'xlsx' } });
		expect(screen.getByText('No direct matches in this folder.')).toBeTruthy();
	});
});
