import { describe, expect, it, vi } from 'vitest';
import { imageSourceUrl, loadImagePreview } from './image-file';

// The start of a PNG: its signature and header chunk, which is all the preview reads of it.
function pngHead(width: number, height: number): Uint8Array<ArrayBuffer> {
	const head = new Uint8Array(33);
	head.set([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52]);
	new DataView(head.buffer).setUint32(16, width);
	new DataView(head.buffer).setUint32(20, height);
	return head;
}

// The same followed by `frames` frame control chunks over the whole canvas: an animation.
function animatedPngHead(width: number, height: number, frames: number): Uint8Array<ArrayBuffer> {
	const control = new Uint8Array(38);
	control.set([0, 0, 0, 26, 0x66, 0x63, 0x54, 0x4c]);
	new DataView(control.buffer).setUint32(12, width);
	new DataView(control.buffer).setUint32(16, height);
	const animation = new Uint8Array(33 + frames * control.length);
	animation.set(pngHead(width, height));
	for (let i = 0; i < frames; i++) animation.set(control, 33 + i * control.length);
	return animation;
}

const load = (response: Response) =>
	loadImagePreview('asset://localhost/a.png', new AbortController().signal, vi.fn(async () => response));

describe('loadImagePreview', () => {
	it('gives a picture of a size it may decode, typed as what its bytes are', async () => {
		const shown = await load(new Response(pngHead(8688, 5792), { status: 200, headers: { 'Content-Type': 'image/svg+xml' } }));
		expect(shown.ok && shown.image.type).toBe('image/png');
		expect(shown.ok && shown.image.size).toBe(33);
	});

	it.each([
		['a picture of too many pixels', new Response(pngHead(23000, 23000)), 'This file is too large to preview.'],
		['an animation of too many pixels in all', new Response(animatedPngHead(7000, 8000, 2)), 'This file is too large to preview.'],
		['bytes of no picture it can measure', new Response('<svg/>'), 'This file type is not supported for preview yet.'],
		['a file too large to read whole', new Response('Payload too large', { status: 413 }), 'This file is too large to preview.'],
		['a file that is gone, or no regular file', new Response('gone', { status: 404 }), 'Failed to read file (404)'],
		['a document that cannot be drawn', new Response('no', { status: 422 }), 'Failed to read file (422)']
	])('says why it does not show %s', async (_name, response, error) => {
		expect(await load(response)).toEqual({ ok: false, error });
	});

	it('reads an SVG document as the picture the program draws of it', () => {
		expect(imageSourceUrl('asset://localhost/%2Fa.SVG', '/a.SVG')).toBe('asset://localhost/%2Fa.SVG?picture');
		expect(imageSourceUrl('asset://localhost/%2Fa.png', '/a.png')).toBe('asset://localhost/%2Fa.png');
	});
});
