import { describe, expect, it, vi } from 'vitest';
import { fetchPdfHead, fetchPdfRange, parseContentRange } from './pdf-ranges';

/** A local-file server that honours ranges but answers at most `cap` bytes of one, as the shell's does. */
function rangeServer(file: Uint8Array, cap = Infinity) {
	return vi.fn(async (_url: string, init: RequestInit) => {
		const [, first, last] = /^bytes=(\d+)-(\d+)$/.exec((init.headers as Record<string, string>).Range)!.map(Number);
		if (first >= file.length) {
			return new Response(null, { status: 416, headers: { 'Content-Range': `bytes */${file.length}` } });
		}
		const end = Math.min(last, file.length - 1, first + cap - 1);
		return new Response(file.slice(first, end + 1), {
			status: 206,
			headers: { 'Content-Range': `bytes ${first}-${end}/${file.length}` }
		});
	});
}

const signal = new AbortController().signal;
const file = Uint8Array.from({ length: 1000 }, (_, i) => i % 251);

describe('reading a PDF by ranges', () => {
	it('takes the size and the head from the first answer; an empty file has neither', async () => {
		expect(await fetchPdfHead('u', 64, signal, rangeServer(file))).toEqual({ size: 1000, head: file.slice(0, 64) });
		expect(await fetchPdfHead('u', 64, signal, rangeServer(new Uint8Array()))).toEqual({ size: 0, head: new Uint8Array() });
	});

	it('asks again from where a cut answer ends, until the range is whole', async () => {
		const fetchFile = rangeServer(file, 300);
		expect(await fetchPdfRange('u', 100, 900, 1000, signal, fetchFile)).toEqual(file.slice(100, 900));
		expect(fetchFile.mock.calls.map((call) => (call[1].headers as Record<string, string>).Range)).toEqual([
			'bytes=100-899',
			'bytes=400-899',
			'bytes=700-899'
		]);
	});

	it('fails on a missing file, an answer without its range, and a file that changed meanwhile', async () => {
		const missing = vi.fn(async () => new Response('gone', { status: 404 }));
		await expect(fetchPdfHead('u', 64, signal, missing)).rejects.toThrow('Failed to read file (404)');
		const whole = vi.fn(async () => new Response(file, { status: 200 }));
		await expect(fetchPdfRange('u', 0, 10, 1000, signal, whole)).rejects.toThrow('Failed to read file (200)');
		await expect(fetchPdfRange('u', 0, 10, 2000, signal, rangeServer(file))).rejects.toThrow(
			'The file changed while it was read'
		);
		const short = vi.fn(
			async () => new Response(file.slice(0, 5), { status: 206, headers: { 'Content-Range': 'bytes 0-9/1000' } })
		);
		await expect(fetchPdfRange('u', 0, 10, 1000, signal, short)).rejects.toThrow('The file changed while it was read');
	});

	it('reads Content-Range only when it is whole and consistent', () => {
		expect(parseContentRange('bytes 0-99/1234')).toEqual({ first: 0, last: 99, total: 1234 });
		for (const header of [null, 'bytes */1234', 'bytes 5-4/10', 'bytes 0-10/10', 'items 0-1/2']) {
			expect(parseContentRange(header)).toBeNull();
		}
	});
});
