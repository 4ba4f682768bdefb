import { describe, expect, it, vi } from 'vitest';
import { loadTextPreview, TEXT_PREVIEW_BYTES } from './text-head';

const encoder = new TextEncoder();

function answer(body: Uint8Array | string, status: number, headers: Record<string, string> = {}) {
	const bytes = typeof body === 'string' ? encoder.encode(body) : body;
	return new Response(bytes.length === 0 ? null : (bytes as Uint8Array<ArrayBuffer>), { status, headers });
}

/** A local-file server that honours the range, as the shell's does. */
function rangeServer(file: Uint8Array) {
	return vi.fn(async (_url: string, init: RequestInit) => {
		const range = (init.headers as Record<string, string>).Range;
		const [, first, last] = /^bytes=(\d+)-(\d+)$/.exec(range)!.map(Number);
		if (first >= file.length) return answer('', 416, { 'Content-Range': `bytes */${file.length}` });
		const end = Math.min(last, file.length - 1);
		return answer(file.subarray(first, end + 1), 206, {
			'Content-Range': `bytes ${first}-${end}/${file.length}`
		});
	});
}

const load = (fetchFile: ReturnType<typeof vi.fn>) =>
	loadTextPreview('asset://localhost/f', new AbortController().signal, fetchFile as never);

describe('loadTextPreview', () => {
	it('asks for the head only and says when the file goes on', async () => {
		const file = encoder.encode('x'.repeat(TEXT_PREVIEW_BYTES + 10));
		const fetchFile = rangeServer(file);
		const result = await load(fetchFile);
		expect(fetchFile.mock.calls[0][1].headers).toEqual({ Range: 'bytes=0-262143' });
		expect(result).toEqual({ ok: true, text: 'x'.repeat(TEXT_PREVIEW_BYTES), truncated: true });
	});

	it('reads a small file whole, markup included, without a note', async () => {
		const result = await load(rangeServer(encoder.encode('<b>grüße</b>\n')));
		expect(result).toEqual({ ok: true, text: '<b>grüße</b>\n', truncated: false });
	});

	it('shows an empty file as empty text', async () => {
		expect(await load(rangeServer(new Uint8Array()))).toEqual({ ok: true, text: '', truncated: false });
	});

	it('leaves out a character cut at the end of the range, but not a broken one at the end of the file', async () => {
		const cut = encoder.encode('a'.repeat(TEXT_PREVIEW_BYTES - 1) + '€ and more');
		const cutResult = await load(rangeServer(cut));
		expect(cutResult).toEqual({ ok: true, text: 'a'.repeat(TEXT_PREVIEW_BYTES - 1), truncated: true });

		const broken = new Uint8Array([0x61, 0xe2, 0x82]);
		expect(await load(rangeServer(broken))).toEqual({ ok: true, text: 'a\uFFFD', truncated: false });
	});

	it('reads no further than the head when the server sends the whole file', async () => {
		const file = encoder.encode('y'.repeat(TEXT_PREVIEW_BYTES * 3));
		const result = await load(vi.fn(async () => answer(file, 200)));
		expect(result).toEqual({ ok: true, text: 'y'.repeat(TEXT_PREVIEW_BYTES), truncated: true });
	});

	it.each([
		['a status that is no success', async () => answer('Not found', 404), 'Failed to read file (404)'],
		['a range past a non-empty file', async () => answer('', 416, { 'Content-Range': 'bytes */9' }), 'Failed to read file (416)'],
		['a failed request', async () => Promise.reject(new TypeError('Load failed')), 'Load failed'],
		['a failure without a message', async () => Promise.reject('nope'), 'Failed to load preview']
	])('reports %s', async (_name, respond, error) => {
		expect(await load(vi.fn(respond))).toEqual({ ok: false, error });
	});

	it('rejects once aborted instead of reporting a failure', async () => {
		const controller = new AbortController();
		const fetchFile = vi.fn(
			(_url: string, init: RequestInit) =>
				new Promise<Response>((_resolve, reject) =>
					init.signal!.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')))
				)
		);
		const pending = loadTextPreview('asset://localhost/f', controller.signal, fetchFile);
		controller.abort();
		await expect(pending).rejects.toThrow('aborted');
	});
});
