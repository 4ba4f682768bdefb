import { describe, expect, it } from 'vitest';
import { convertFileSrc, mediaFileSrc } from './file-urls';

describe('local-file URLs', () => {
	it('encode the whole path as one part of an asset URL', () => {
		expect(convertFileSrc('/tmp/a b/#1.txt')).toBe('asset://localhost/%2Ftmp%2Fa%20b%2F%231.txt');
		expect(convertFileSrc('C:\\notes\\a.txt')).toBe('asset://localhost/C%3A%5Cnotes%5Ca.txt');
	});

	it('write a file URL for media, each part of the path escaped', () => {
		expect(mediaFileSrc('/home/me/clips/a b #1?%.webm')).toBe('file:///home/me/clips/a%20b%20%231%3F%25.webm');
		expect(mediaFileSrc('/música/日本.wav')).toBe('file:///m%C3%BAsica/%E6%97%A5%E6%9C%AC.wav');
	});
});
