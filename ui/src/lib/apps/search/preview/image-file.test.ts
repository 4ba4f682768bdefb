import { describe, expect, it, vi } from 'vitest';
import { loadImagePreview } from './image-file';

const load = (response: Response) =>
	loadImagePreview('asset://localhost/a.png', new AbortController().signal, vi.fn(async () => response));

describe('loadImagePreview', () => {
	it('gives the bytes of an image, and says why it cannot', async () => {
		const shown = await load(new Response(new Uint8Array([1, 2, 3]), { status: 200 }));
		expect(shown.ok && new Uint8Array(await shown.image.arrayBuffer())).toEqual(new Uint8Array([1, 2, 3]));
		expect(await load(new Response('Payload too large', { status: 413 }))).toEqual({
			ok: false,
			error: 'This file is too large to preview.'
		});
		expect(await load(new Response('gone', { status: 404 }))).toEqual({ ok: false, error: 'Failed to read file (404)' });
	});
});
