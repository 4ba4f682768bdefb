import { describe, expect, it, vi } from 'vitest';
import { checkMediaPreview, refuseLargeFrames } from './media-file';

const check = (response: Response) => {
	const fetchFile = vi.fn(async (_url: string, _init: RequestInit) => response);
	return { fetchFile, result: checkMediaPreview('asset://localhost/%2Fa.mp4', new AbortController().signal, fetchFile) };
};
const json = (value: unknown) => new Response(JSON.stringify(value), { status: 200 });

describe('checkMediaPreview', () => {
	it('asks the program for the frames of the file, and plays one without video or of small frames', async () => {
		const audio = check(json({ video: null }));
		expect(await audio.result).toEqual({ ok: true });
		expect(audio.fetchFile.mock.calls[0][0]).toBe('asset://localhost/%2Fa.mp4?video-frames');
		expect(await check(json({ video: { width: 7680, height: 4320 } })).result).toEqual({ ok: true });
	});

	it.each([
		['frames of too many pixels', json({ video: { width: 16000, height: 16000 } }), 'This file is too large to preview.'],
		['a file the program stopped reading at its limits', new Response('', { status: 413 }), 'This file is too large to preview.'],
		['a named pipe or a file gone', new Response('Not a file', { status: 404 }), 'Failed to read file (404)'],
		['frames of unknown size', new Response('', { status: 422 }), 'Failed to read file (422)'],
		['an answer of another form', json({ video: { width: '1' } }), 'Failed to load preview']
	])('refuses %s', async (_name, response, error) => {
		expect(await check(response).result).toEqual({ ok: false, error });
	});
});

describe('refuseLargeFrames', () => {
	it('reports frames over the limit as soon as the player gives their size, and stops listening when removed', () => {
		const video = document.createElement('video');
		const frameSize = (width: number, height: number) => {
			Object.defineProperties(video, { videoWidth: { value: width, configurable: true }, videoHeight: { value: height, configurable: true } });
			video.dispatchEvent(new Event('resize'));
		};
		const onTooLarge = vi.fn();
		const detach = refuseLargeFrames(onTooLarge)(video);
		frameSize(320, 240);
		expect(onTooLarge).not.toHaveBeenCalled();
		frameSize(9000, 9000);
		expect(onTooLarge).toHaveBeenCalledTimes(1);
		detach();
		frameSize(9000, 9000);
		expect(onTooLarge).toHaveBeenCalledTimes(1);
	});
});
