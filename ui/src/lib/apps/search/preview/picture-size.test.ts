import { describe, expect, it } from 'vitest';
import { fitsPicturePreview, fitsPreview, MAX_PICTURE_PIXELS, readPictureSize } from './picture-size';

/** Bytes from numbers, texts and little- or big-endian fields. */
function bytes(...parts: (number[] | string | Uint8Array)[]): Uint8Array {
	const arrays = parts.map((part) =>
		typeof part === 'string' ? new TextEncoder().encode(part) : part instanceof Uint8Array ? part : Uint8Array.from(part)
	);
	const all = new Uint8Array(arrays.reduce((sum, part) => sum + part.length, 0));
	let at = 0;
	for (const part of arrays) {
		all.set(part, at);
		at += part.length;
	}
	return all;
}
const le16 = (n: number) => [n & 0xff, (n >> 8) & 0xff];
const le24 = (n: number) => [n & 0xff, (n >> 8) & 0xff, (n >> 16) & 0xff];
const le32 = (n: number) => [...le16(n & 0xffff), ...le16((n >>> 16) & 0xffff)];
const be16 = (n: number) => [(n >> 8) & 0xff, n & 0xff];
const be32 = (n: number) => [...be16((n >>> 16) & 0xffff), ...be16(n & 0xffff)];

// Chunks with a CRC of zeros: nothing here checks it.
const pngChunk = (type: string, ...body: number[][]) => bytes(be32(body.flat().length), type, body.flat(), be32(0));
const png = (width: number, height: number) =>
	bytes([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], pngChunk('IHDR', be32(width), be32(height), [8, 6, 0, 0, 0]));

/** An animated PNG of `frames` frame control chunks over the whole canvas and no image data. */
function apng(width: number, height: number, frames: number) {
	const control = (sequence: number) => pngChunk('fcTL', be32(sequence), be32(width), be32(height), be32(0), be32(0), [0, 1, 0, 100, 0, 0]);
	const controls = Array.from({ length: frames }, (_, i) => control(i));
	return bytes(png(width, height), pngChunk('acTL', be32(frames), be32(0)), ...controls, pngChunk('IEND'));
}

// A JPEG whose frame header follows an EXIF segment and a fill byte.
const jpeg = (width: number, height: number, frameMarker = 0xc2) =>
	bytes([0xff, 0xd8], [0xff, 0xe1], be16(8), 'Exif', [0, 0], [0xff, 0xff, frameMarker], be16(11), [8], be16(height), be16(width), [1, 1, 0x11, 0]);

/**
 * A JPEG of `scans` scans, each after a comment that holds the bytes of a scan header's marker
 * and a stray byte the decoder skips, and each with data that holds a stuffed 0xFF byte, the
 * byte of a scan header's marker and a restart marker: only the scan headers are scans.
 */
function scannedJpeg(width: number, height: number, scans: number, frameMarker = 0xc2) {
	const scan = bytes([0xff, 0xfe], be16(4), [0xff, 0xda], [0], [0xff, 0xda], be16(8), [1, 1, 0, 1, 63, 0], [0x12, 0xff, 0x00, 0xda, 0xff, 0xd3, 0x34]);
	return bytes(jpeg(width, height, frameMarker), ...Array.from({ length: scans }, () => scan), [0xff, 0xd9]);
}

function gif(screen: [number, number], frames: [number, number, number, number][]) {
	const blocks = frames.map(([left, top, width, height]) =>
		bytes([0x21, 0xf9, 4, 0, 0, 0, 0, 0], [0x2c], le16(left), le16(top), le16(width), le16(height), [0], [2, 2, 0x4c, 0x01, 0])
	);
	return bytes('GIF89a', le16(screen[0]), le16(screen[1]), [0x80, 0, 0], [0, 0, 0, 255, 255, 255], ...blocks, [0x3b]);
}

const bitmapInfo = (width: number, height: number) => bytes(le32(40), le32(width), le32(height), le16(1), le16(8), le32(1));
const bmp = (width: number, height: number) => bytes('BM', le32(0), le32(0), le32(0), bitmapInfo(width, height));

const chunk = (type: string, body: Uint8Array) => bytes(type, le32(body.length), body, body.length % 2 ? [0] : []);
const webp = (...chunks: Uint8Array[]) => {
	const body = bytes('WEBP', ...chunks);
	return bytes('RIFF', le32(body.length), body);
};
const vp8 = (width: number, height: number) => chunk('VP8 ', bytes([0x10, 0, 0], [0x9d, 0x01, 0x2a], le16(width), le16(height)));
const vp8l = (width: number, height: number) => {
	const bits = (width - 1) | ((height - 1) << 14);
	return chunk('VP8L', bytes([0x2f], le32(bits >>> 0), [0]));
};
const vp8x = (width: number, height: number) => chunk('VP8X', bytes([0x10, 0, 0, 0], le24(width - 1), le24(height - 1)));

/** An animated WebP of `frames` frames over the whole canvas. */
function animatedWebp(width: number, height: number, frames: number) {
	const frame = chunk('ANMF', bytes(le24(0), le24(0), le24(width - 1), le24(height - 1), le24(100), [0], vp8(width, height)));
	return webp(vp8x(width, height), chunk('ANIM', bytes(le32(0), le16(0))), ...Array.from({ length: frames }, () => frame));
}

/** An icon of entries, each listed at its directory size and holding the data given. */
function ico(entries: { listed: [number, number]; data: Uint8Array }[]) {
	let offset = 6 + entries.length * 16;
	const directory = entries.map(({ listed, data }) => {
		const entry = bytes([listed[0] & 0xff, listed[1] & 0xff, 0, 0], le16(1), le16(32), le32(data.length), le32(offset));
		offset += data.length;
		return entry;
	});
	return bytes([0, 0, 1, 0], le16(entries.length), ...directory, ...entries.map((entry) => entry.data));
}

describe('readPictureSize', () => {
	it.each([
		['PNG', png(640, 480), 'png', 640, 480],
		['JPEG, frame header after EXIF', jpeg(23000, 23000), 'jpeg', 23000, 23000],
		['JPEG, baseline', jpeg(8688, 5792, 0xc0), 'jpeg', 8688, 5792],
		['GIF, logical screen', gif([100, 50], [[0, 0, 100, 50]]), 'gif', 100, 50],
		['GIF, a frame beyond a small screen', gif([1, 1], [[0, 0, 1, 1], [10, 20, 23000, 23000]]), 'gif', 23010, 23020],
		['BMP', bmp(23000, 23000), 'bmp', 23000, 23000],
		['BMP, top-down', bmp(300, -200), 'bmp', 300, 200],
		['WebP, lossy', webp(vp8(320, 240)), 'webp', 320, 240],
		['WebP, lossless', webp(vp8l(16383, 16383)), 'webp', 16383, 16383],
		['WebP, a canvas larger than its image', webp(vp8x(16000, 16000), vp8(16, 16)), 'webp', 16000, 16000],
		['ICO, sizes as listed (0 is 256)', ico([{ listed: [0, 0], data: bitmapInfo(256, 512) }]), 'ico', 256, 256],
		['ICO, a PNG larger than listed', ico([{ listed: [16, 16], data: bitmapInfo(16, 32) }, { listed: [32, 32], data: png(23000, 23000) }]), 'ico', 23000, 23000],
		['ICO, a bitmap larger than listed', ico([{ listed: [16, 16], data: bitmapInfo(20000, 40000) }]), 'ico', 20000, 20000]
	] as const)('reads %s', (_name, data, format, width, height) => {
		expect(readPictureSize(data)).toMatchObject({ format, width, height });
	});

	it.each([
		['no known format (an SVG document)', bytes('<svg xmlns="http://www.w3.org/2000/svg"/>')],
		['a PNG cut before its header', png(640, 480).subarray(0, 20)],
		['a JPEG whose image data begins before any frame header', bytes([0xff, 0xd8, 0xff, 0xda], be16(2))],
		['a JPEG whose height a later marker would give', jpeg(640, 0)],
		['a JPEG whose segment runs past its end', bytes([0xff, 0xd8, 0xff, 0xe1], be16(4000))],
		['a GIF of no size and no frame', gif([0, 0], [])],
		['a WebP with no image', webp(chunk('EXIF', bytes([1, 2])))],
		['an icon whose entry lies past the end', bytes([0, 0, 1, 0], le16(1), [16, 16, 0, 0], le16(1), le16(32), le32(40), le32(9999))]
	])('cannot read %s', (_name, data) => {
		expect(readPictureSize(data)).toBeNull();
	});
});

describe('fitsPreview', () => {
	it('admits a 50-megapixel photograph and up to 60 megapixels of any shape, and no more', () => {
		expect(fitsPreview({ width: 8688, height: 5792 })).toBe(true);
		expect(fitsPreview({ width: 10000, height: 6000 })).toBe(true);
		expect(fitsPreview({ width: MAX_PICTURE_PIXELS, height: 1 })).toBe(true);
		expect(fitsPreview({ width: 10000, height: 6001 })).toBe(false);
		expect(fitsPreview({ width: 8192, height: 8192 })).toBe(false);
	});
});

describe('fitsPicturePreview', () => {
	const frames = (count: number, frame: [number, number, number, number]) => Array.from({ length: count }, () => frame);

	it.each([
		['a still picture of 60 megapixels', png(10000, 6000), true],
		['a still picture of more', png(10000, 6001), false],
		['an animated PNG of 60 frames of 1 megapixel', apng(1000, 1000, 60), true],
		['an animated PNG of 61', apng(1000, 1000, 61), false],
		['a GIF of 60 frames of 1 megapixel', gif([1000, 1000], frames(60, [0, 0, 1000, 1000])), true],
		['a GIF of 61', gif([1000, 1000], frames(61, [0, 0, 1000, 1000])), false],
		['an animated WebP of 60 frames of 1 megapixel', animatedWebp(1000, 1000, 60), true],
		['an animated WebP of 61', animatedWebp(1000, 1000, 61), false],
		['an ordinary GIF: 100 frames of 480 x 270', gif([480, 270], frames(100, [0, 0, 480, 270])), true],
		['a GIF of 61 one-pixel frames on a canvas of 1 megapixel', gif([1000, 1000], frames(61, [0, 0, 1, 1])), false],
		['a GIF of 5,000 one-pixel frames', gif([1, 1], frames(5000, [0, 0, 1, 1])), true],
		['a GIF of 5,001', gif([1, 1], frames(5001, [0, 0, 1, 1])), false],
		['a progressive JPEG of 6 megapixels and 200 scans', scannedJpeg(6000, 1000, 200), true],
		['a progressive JPEG of 6 megapixels and 201 scans', scannedJpeg(6000, 1000, 201), false],
		['a progressive 50-megapixel photograph of 18 scans', scannedJpeg(8688, 5792, 18), true],
		['a baseline 50-megapixel JPEG, whatever scans follow', scannedJpeg(8688, 5792, 201, 0xc0), true]
	])('for %s: %s', (_name, data, fits) => {
		const picture = readPictureSize(data);
		expect(picture).not.toBeNull();
		expect(picture && fitsPicturePreview(picture)).toBe(fits);
	});
});
