import { afterEach, describe, expect, it, vi } from 'vitest';
import { installTestBridge } from '../controller/test-bridge';
import type { SearchResult } from '../results/search-result';
import { loadFolderEntries } from './folder-entries';
import { createFileMenuController, createFolderMenuController } from './menu-controller.svelte';
import { createResultPreviews } from './result-previews.svelte';

const pointer = (clientX = 30, clientY = 40) => ({
	clientX,
	clientY,
	preventDefault: vi.fn(),
	stopPropagation: vi.fn()
});

const entry = (name: string, is_dir: boolean): SearchResult => ({
	name,
	path: `C:\\dir\\${name}`,
	is_dir,
	size: 0,
	modified: '0'
});

const RECT = { x: 16, y: 80, width: 600, height: 400 };

/** A bridge that answers the preview view's calls and keeps their channels. */
function previewBridge() {
	const bridge = installTestBridge();
	for (const call of ['plugin:preview|open', 'plugin:preview|place', 'plugin:preview|close']) bridge.answer(call, () => null);
	return bridge;
}

afterEach(() => {
	delete window.__KELVO_BRIDGE__;
});

function deferred<T>() {
	let resolve!: (value: T) => void;
	const promise = new Promise<T>((done) => (resolve = done));
	return { promise, resolve };
}

describe('menu controllers', () => {
	const target = { path: 'C:/a', name: 'a' };

	it.each([
		['folder', createFolderMenuController, 'preview-folder', 'preview'],
		['folder', createFolderMenuController, 'open-in-explorer', 'explorer'],
		['folder', createFolderMenuController, 'anything', 'explorer'],
		['file', createFileMenuController, 'preview-file', 'preview'],
		['file', createFileMenuController, 'preview-folder', 'explorer']
	] as const)('the %s menu runs %s as %s, closed first', async (_menu, create, id, action) => {
		const menu = create();
		const event = pointer(12, 34);
		menu.open(event, target);
		expect(event.preventDefault).toHaveBeenCalled();
		expect(menu.state).toEqual({ open: true, x: 12, y: 34, target });

		const seen: string[] = [];
		const handler = (name: string) => () => {
			seen.push(`${name} ${menu.state.open}`);
		};
		await menu.select(id, {
			onPreviewFolder: handler('preview'),
			onPreviewFile: handler('preview'),
			onOpenInExplorer: handler('explorer')
		});
		expect(seen).toEqual([`${action} false`]);
		expect(menu.state.target).toBeNull();
	});

	it('does nothing for a choice without a target', async () => {
		const onOpenInExplorer = vi.fn();
		await createFolderMenuController().select('open-in-explorer', { onPreviewFolder: vi.fn(), onOpenInExplorer });
		expect(onOpenInExplorer).not.toHaveBeenCalled();
	});
});

describe('createResultPreviews', () => {
	it('opens one menu at a time and passes on only the menu’s own items', async () => {
		const openInExplorer = vi.fn();
		const previews = createResultPreviews({ openInExplorer, style: 'windows' });
		const event = pointer();
		previews.openFolderMenu(event, 'C:/a', 'a');
		expect(event.stopPropagation).toHaveBeenCalled();
		previews.openFileMenu(pointer(), 'C:/a/b.txt', 'b.txt');
		expect(previews.folderMenu.state.open).toBe(false);

		await previews.chooseFileMenuItem('preview-folder');
		expect(previews.fileMenu.state.open).toBe(true);
		await previews.chooseFileMenuItem('open-in-explorer');
		expect(openInExplorer).toHaveBeenCalledWith('C:/a/b.txt');
		expect(previews.fileMenu.state.open).toBe(false);
	});

	it('opens the preview’s view over its placeholder only, with the back-end path and the page’s theme', () => {
		const bridge = previewBridge();
		const previews = createResultPreviews({ openInExplorer: vi.fn(), style: 'windows', theme: () => 'dark' });
		previews.openFilePreview('C:/notes/a.txt', 'a.txt');
		expect(previews.filePreview).toMatchObject({ open: true, name: 'a.txt', kind: 'text', status: '', stopped: '' });
		expect(bridge.calls).toEqual([]);
		previews.fileContent.show(RECT);
		expect(bridge.callsOf('plugin:preview|open')).toEqual([
			{ path: 'C:\\notes\\a.txt', kind: 'text', theme: 'dark', ...RECT, onEvent: expect.anything() }
		]);

		// An unsupported file's notice is the page's own: no view is opened for it.
		previews.openFilePreview('C:/bin/tool', 'tool');
		previews.fileContent.show(RECT);
		expect(bridge.calls.map((call) => call.cmd)).toEqual(['plugin:preview|open', 'plugin:preview|close']);
	});

	it('shows the view’s status and why it stopped, and closes on Escape pressed in it', () => {
		const bridge = previewBridge();
		const previews = createResultPreviews({ openInExplorer: vi.fn(), style: 'posix' });
		previews.openFilePreview('/docs/a.pdf', 'a.pdf');
		previews.fileContent.show(RECT);
		const [opened] = bridge.calls;
		bridge.send(opened, { event: 'status', text: 'Page 2 of 9' });
		expect(previews.filePreview.status).toBe('Page 2 of 9');
		bridge.send(opened, { event: 'stopped', reason: 'memory' });
		expect(previews.filePreview).toMatchObject({
			open: true,
			status: '',
			stopped: 'This preview was stopped: it needed more memory than a preview may.'
		});

		previews.openFilePreview('/docs/b.pdf', 'b.pdf');
		expect(previews.filePreview.stopped).toBe('');
		previews.fileContent.show(RECT);
		bridge.send(bridge.calls.at(-1)!, { event: 'escape' });
		expect(previews.filePreview.open).toBe(false);
		expect(bridge.calls.at(-1)!.cmd).toBe('plugin:preview|close');
	});

	it('drops the view’s events of a replaced or closed file preview', () => {
		const bridge = previewBridge();
		const previews = createResultPreviews({ openInExplorer: vi.fn(), style: 'posix' });
		previews.openFilePreview('/a.txt', 'a.txt');
		previews.fileContent.show(RECT);
		previews.openFilePreview('/b.txt', 'b.txt');
		previews.fileContent.show(RECT);
		const [first, second] = bridge.calls.filter((call) => call.cmd === 'plugin:preview|open');
		bridge.send(first, { event: 'stopped', reason: 'crashed' });
		expect(previews.filePreview).toMatchObject({ name: 'b.txt', stopped: '' });

		previews.closeFilePreview();
		previews.openFilePreview('/c.txt', 'c.txt');
		bridge.send(second, { event: 'status', text: 'late' });
		bridge.send(second, { event: 'escape' });
		expect(previews.filePreview).toMatchObject({ open: true, name: 'c.txt', status: '' });
	});

	it('drops the entries of a replaced or closed folder preview', async () => {
		const answers = [deferred<SearchResult[]>(), deferred<SearchResult[]>(), deferred<SearchResult[]>()];
		let calls = 0;
		const loadFolder = vi.fn(async () => ({ ok: true as const, entries: await answers[calls++].promise }));
		const previews = createResultPreviews({ openInExplorer: vi.fn(), loadFolder });

		const first = previews.openFolderPreview('/a', 'a');
		const second = previews.openFolderPreview('/b', 'b');
		answers[1].resolve([entry('from b', false)]);
		await second;
		answers[0].resolve([entry('from a', false)]);
		await first;
		expect(previews.folderPreview.entries.map((e) => e.name)).toEqual(['from b']);

		const third = previews.openFolderPreview('/c', 'c');
		previews.closeFolderPreview();
		answers[2].resolve([entry('from c', false)]);
		await third;
		expect(previews.folderPreview).toMatchObject({ open: false, loading: false, entries: [] });
	});

	it('closes every open menu and preview on Escape, and nothing on other keys', async () => {
		const previews = createResultPreviews({
			openInExplorer: vi.fn(),
			loadFolder: async () => ({ ok: true, entries: [] })
		});
		previews.openFolderMenu(pointer(), '/a', 'a');
		previews.openFilePreview('/x.bin', 'x.bin');
		await previews.openFolderPreview('/a', 'a');

		previews.handleKeydown({ key: 'Enter' });
		expect(previews.folderMenu.state.open && previews.filePreview.open && previews.folderPreview.open).toBe(true);
		previews.handleKeydown({ key: 'Escape' });
		expect([previews.folderMenu.state.open, previews.filePreview.open, previews.folderPreview.open]).toEqual([
			false,
			false,
			false
		]);
	});
});

describe('loadFolderEntries', () => {
	it('asks for one level without filters and sorts folders first, then by name', async () => {
		const call = vi.fn(async () => ({
			entries: [entry('b.txt', false), entry('Zeta', true), entry('A.txt', false), entry('alpha', true)],
			next_folders: [],
			scanned_folders: 1
		}));
		const result = await loadFolderEntries('C:', 'windows', call as never);
		expect(call).toHaveBeenCalledWith('search_folder_batch', {
			query: { filters: [] },
			folders: ['C:\\'],
			limit: 500,
			threadLimit: 4
		});
		expect(result.ok && result.entries.map((e) => e.name)).toEqual(['alpha', 'Zeta', 'A.txt', 'b.txt']);
	});

	it.each([
		['a plain text rejection', 'Path does not exist: C:\\gone', 'Failed to load folder preview'],
		['an error object', new Error('bridge gone'), 'bridge gone']
	])('shows the fixed text or the message for %s', async (_name, rejection, error) => {
		const call = vi.fn(async () => Promise.reject(rejection));
		expect(await loadFolderEntries('/gone', 'posix', call as never)).toEqual({ ok: false, error });
	});
});
