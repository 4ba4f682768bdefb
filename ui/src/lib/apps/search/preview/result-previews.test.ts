import { describe, expect, it, vi } from 'vitest';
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

	it('loads a text file through its absolute local-file URL', async () => {
		const fetchFile = vi.fn(async (_url: string, _init: RequestInit) => new Response('hello', { status: 206, headers: { 'Content-Range': 'bytes 0-4/5' } }));
		const previews = createResultPreviews({ openInExplorer: vi.fn(), style: 'windows', fetchFile });
		const opening = previews.openFilePreview('C:/notes/a.txt', 'a.txt');
		expect(previews.filePreview).toMatchObject({ open: true, kind: 'text', loading: true });
		await opening;
		expect(fetchFile.mock.calls[0][0]).toBe(`asset://localhost/${encodeURIComponent('C:\\notes\\a.txt')}`);
		expect(previews.filePreview).toMatchObject({ text: 'hello', truncated: false, loading: false, error: '' });
	});

	it('gives a player its file URL only once the program has vouched for the file; fetches nothing for PDFs', async () => {
		const fetchFile = vi.fn(async (_url: string, _init: RequestInit) => new Response('{"video":null}'));
		const previews = createResultPreviews({ openInExplorer: vi.fn(), style: 'posix', fetchFile });
		// The media engine plays local files by their file URLs only.
		const opening = previews.openFilePreview('/clips/a b.webm', 'a b.webm');
		expect(previews.filePreview).toMatchObject({ kind: 'video', url: '', loading: true });
		await opening;
		expect(fetchFile.mock.calls[0][0]).toBe('asset://localhost/%2Fclips%2Fa%20b.webm?video-frames');
		expect(previews.filePreview).toMatchObject({ kind: 'video', url: 'file:///clips/a%20b.webm', loading: false });
		await previews.openFilePreview('/music/a.wav', 'a.wav');
		expect(previews.filePreview).toMatchObject({ kind: 'audio', url: 'file:///music/a.wav' });

		fetchFile.mockClear();
		await previews.openFilePreview('/docs/a.pdf', 'a.pdf');
		expect(previews.filePreview).toMatchObject({ kind: 'pdf', url: 'asset://localhost/%2Fdocs%2Fa.pdf' });
		await previews.openFilePreview('/bin/tool', 'tool');
		expect(previews.filePreview).toMatchObject({ kind: 'unsupported', url: '' });
		expect(fetchFile).not.toHaveBeenCalled();
	});

	it('gives a player nothing of a file the program refused, and takes it away from frames found too large', async () => {
		const fetchFile = vi.fn(async (_url: string, _init: RequestInit) => new Response('Not a file', { status: 404 }));
		const previews = createResultPreviews({ openInExplorer: vi.fn(), style: 'posix', fetchFile });
		await previews.openFilePreview('/pipes/clip.mp4', 'clip.mp4');
		expect(previews.filePreview).toMatchObject({ url: '', loading: false, error: 'Failed to read file (404)' });

		fetchFile.mockResolvedValue(new Response('{"video":{"width":320,"height":240}}'));
		await previews.openFilePreview('/clips/lying.webm', 'lying.webm');
		previews.refuseVideoFrames();
		expect(previews.filePreview).toMatchObject({ open: true, url: '', error: 'This file is too large to preview.' });
	});

	it('shows an image from its bytes read whole, and lets them go when the preview closes', async () => {
		const created = vi.fn(() => 'blob:kelvo://localhost/1');
		const revoked = vi.fn();
		vi.stubGlobal('URL', Object.assign(class extends URL {}, { createObjectURL: created, revokeObjectURL: revoked }));
		// A GIF of 1 × 1 pixels, as far as its size goes.
		const gif = new Uint8Array([0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0, 0, 0, 0, 0x3b]);
		const fetchFile = vi.fn(async (_url: string, _init: RequestInit) => new Response(gif, { status: 200 }));
		const previews = createResultPreviews({ openInExplorer: vi.fn(), style: 'posix', fetchFile });
		await previews.openFilePreview('/pics/a.png', 'a.png');
		expect(fetchFile.mock.calls[0][0]).toBe('asset://localhost/%2Fpics%2Fa.png');
		expect(previews.filePreview).toMatchObject({ kind: 'image', imageUrl: 'blob:kelvo://localhost/1', loading: false });
		previews.closeFilePreview();
		expect(revoked).toHaveBeenCalledWith('blob:kelvo://localhost/1');
		expect(previews.filePreview.imageUrl).toBe('');
	});

	it('drops the answer of a replaced or closed file preview and aborts its request', async () => {
		const answers = [deferred<Response>(), deferred<Response>(), deferred<Response>()];
		const signals: AbortSignal[] = [];
		const fetchFile = vi.fn((_url: string, init: RequestInit) => {
			signals.push(init.signal!);
			return answers[signals.length - 1].promise;
		});
		const previews = createResultPreviews({ openInExplorer: vi.fn(), style: 'posix', fetchFile });

		const first = previews.openFilePreview('/a.txt', 'a.txt');
		const second = previews.openFilePreview('/b.txt', 'b.txt');
		expect(signals[0].aborted).toBe(true);
		answers[0].resolve(new Response('contents of a'));
		answers[1].resolve(new Response('contents of b'));
		await Promise.all([first, second]);
		expect(previews.filePreview).toMatchObject({ name: 'b.txt', text: 'contents of b', loading: false });

		const third = previews.openFilePreview('/c.txt', 'c.txt');
		previews.closeFilePreview();
		expect(signals[2].aborted).toBe(true);
		answers[2].resolve(new Response('contents of c'));
		await third;
		expect(previews.filePreview).toMatchObject({ open: false, text: '', loading: false });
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
		await previews.openFilePreview('/x.bin', 'x.bin');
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
