import { describe, expect, it, vi } from 'vitest';
import { PreviewContent } from './preview-content.svelte';
import type { ContentKind, PreviewRequest } from './preview-request';
import { fileNameOf } from './preview-request';

const request = (kind: ContentKind, path: string): PreviewRequest => ({ kind, path, name: fileNameOf(path), theme: 'light' });

function deferred<T>() {
	let resolve!: (value: T) => void;
	const promise = new Promise<T>((done) => (resolve = done));
	return { promise, resolve };
}

// A GIF of 1 × 1 pixels, as far as its size goes.
const gif = new Uint8Array([0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 1, 0, 1, 0, 0, 0, 0, 0x3b]);

describe('a preview page’s content', () => {
	it('reads a text file’s head through its local-file URL', async () => {
		const fetchFile = vi.fn(async (_url: string, _init: RequestInit) => new Response('hello', { status: 206, headers: { 'Content-Range': 'bytes 0-4/9' } }));
		const content = new PreviewContent(request('text', 'C:\\notes\\a.txt'), fetchFile);
		const loading = content.load();
		expect(content.loading).toBe(true);
		await loading;
		expect(fetchFile.mock.calls[0][0]).toBe(`asset://localhost/${encodeURIComponent('C:\\notes\\a.txt')}`);
		expect(content).toMatchObject({ text: 'hello', truncated: true, loading: false, error: '' });
	});

	it('gives a player its file URL only once the program has vouched for the file', async () => {
		const fetchFile = vi.fn(async (_url: string, _init: RequestInit) => new Response('{"video":null}'));
		const video = new PreviewContent(request('video', '/clips/a b.webm'), fetchFile);
		const loading = video.load();
		expect(video).toMatchObject({ mediaUrl: '', loading: true });
		await loading;
		expect(fetchFile.mock.calls[0][0]).toBe('asset://localhost/%2Fclips%2Fa%20b.webm?video-frames');
		expect(video).toMatchObject({ mediaUrl: 'file:///clips/a%20b.webm', loading: false });

		const audio = new PreviewContent(request('audio', '/music/a.wav'), fetchFile);
		await audio.load();
		expect(audio.mediaUrl).toBe('file:///music/a.wav');
	});

	it('gives a player nothing of a file the program refused, and takes it away from frames found too large', async () => {
		const refused = new PreviewContent(request('video', '/pipes/clip.mp4'), async () => new Response('Not a file', { status: 404 }));
		await refused.load();
		expect(refused).toMatchObject({ mediaUrl: '', loading: false, error: 'Failed to read file (404)' });

		const lying = new PreviewContent(
			request('video', '/clips/lying.webm'),
			async () => new Response('{"video":{"width":320,"height":240}}')
		);
		await lying.load();
		lying.refuseVideoFrames();
		expect(lying).toMatchObject({ mediaUrl: '', error: 'This file is too large to preview.' });
	});

	it('reads nothing for a PDF, whose reader reads its own pages', async () => {
		const fetchFile = vi.fn();
		const content = new PreviewContent(request('pdf', '/docs/a.pdf'), fetchFile);
		await content.load();
		expect(content).toMatchObject({ fileUrl: 'asset://localhost/%2Fdocs%2Fa.pdf', loading: false });
		expect(fetchFile).not.toHaveBeenCalled();
	});

	it('shows an image from its bytes read whole, and lets them go on close', async () => {
		const created = vi.fn(() => 'blob:kelvo://localhost/1');
		const revoked = vi.fn();
		vi.stubGlobal('URL', Object.assign(class extends URL {}, { createObjectURL: created, revokeObjectURL: revoked }));
		const fetchFile = vi.fn(async (_url: string, _init: RequestInit) => new Response(gif, { status: 200 }));
		const content = new PreviewContent(request('image', '/pics/a.svg'), fetchFile);
		await content.load();
		// An SVG document is drawn by the program, never by the web view.
		expect(fetchFile.mock.calls[0][0]).toBe('asset://localhost/%2Fpics%2Fa.svg?picture');
		expect(content).toMatchObject({ imageUrl: 'blob:kelvo://localhost/1', loading: false });
		content.close();
		expect(revoked).toHaveBeenCalledWith('blob:kelvo://localhost/1');
		expect(content.imageUrl).toBe('');
	});

	it('aborts what it reads on close, and holds no bytes that arrive after', async () => {
		const created = vi.fn(() => 'blob:kelvo://localhost/2');
		vi.stubGlobal('URL', Object.assign(class extends URL {}, { createObjectURL: created, revokeObjectURL: vi.fn() }));
		const answer = deferred<Response>();
		let signal: AbortSignal | undefined;
		const content = new PreviewContent(request('image', '/pics/a.png'), (_url, init) => {
			signal = init.signal!;
			return answer.promise;
		});
		const loading = content.load();
		content.close();
		expect(signal?.aborted).toBe(true);
		answer.resolve(new Response(gif, { status: 200 }));
		await loading;
		expect(created).not.toHaveBeenCalled();
		expect(content).toMatchObject({ imageUrl: '', error: '' });
	});
});
