import { describe, expect, it } from 'vitest';
import { bmpPixels } from './bmp-pixels';

const RGBA_MASKS = [0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000];

/**
 * A BMP file laid out as the PDF library writes one: the file header, an info header (with the
 * four masks after it for 32 bits), a colour table, then the rows (`rows`, already padded).
 */
function bmp({
	width,
	height,
	bits,
	rows,
	compression = bits === 32 ? 3 : 0,
	masks = bits === 32 ? RGBA_MASKS : [],
	table = []
}: {
	width: number;
	height: number;
	bits: number;
	rows: number[];
	compression?: number;
	masks?: number[];
	table?: number[];
}): Uint8Array {
	const headerBytes = 40 + (masks.length ? 68 : 0);
	const pixelsAt = 14 + headerBytes + table.length;
	const file = new Uint8Array(pixelsAt + rows.length);
	const view = new DataView(file.buffer);
	view.setUint16(0, 0x4d42, true);
	view.setUint32(2, file.length, true);
	view.setUint32(10, pixelsAt, true);
	view.setUint32(14, headerBytes, true);
	view.setInt32(18, width, true);
	view.setInt32(22, height, true);
	view.setUint16(26, 1, true);
	view.setUint16(28, bits, true);
	view.setUint32(30, compression, true);
	view.setUint32(46, table.length / 4, true);
	masks.forEach((mask, i) => view.setUint32(54 + i * 4, mask, true));
	file.set(table, 14 + headerBytes);
	file.set(rows, pixelsAt);
	return file;
}

const RED = [255, 0, 0, 255];
const GREEN = [0, 255, 0, 255];
const BLUE = [0, 0, 255, 255];
const WHITE = [255, 255, 255, 255];
const BLACK = [0, 0, 0, 255];

// Three pixels a row: 9 bytes of 24 bits, padded to 12.
const bgrRows = [0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0];

describe('bmpPixels', () => {
	it.each([
		['24 bits, top down', bmp({ width: 3, height: -2, bits: 24, rows: bgrRows }), [RED, GREEN, BLUE, WHITE, BLACK, RED]],
		['24 bits, bottom up', bmp({ width: 3, height: 2, bits: 24, rows: bgrRows }), [WHITE, BLACK, RED, RED, GREEN, BLUE]],
		[
			'32 bits in RGBA order, alpha kept',
			bmp({ width: 2, height: -1, bits: 32, rows: [255, 0, 0, 255, 0, 0, 255, 128] }),
			[RED, [0, 0, 255, 128]]
		],
		[
			'1 bit, ten pixels a row padded to 4 bytes, through the colour table',
			bmp({
				width: 10,
				height: -2,
				bits: 1,
				table: [0, 0, 0, 0, 255, 255, 255, 255],
				rows: [0b10100000, 0b01000000, 0, 0, 0b01011111, 0b10000000, 0, 0]
			}),
			[
				[WHITE, BLACK, WHITE, BLACK, BLACK, BLACK, BLACK, BLACK, BLACK, WHITE],
				[BLACK, WHITE, BLACK, WHITE, WHITE, WHITE, WHITE, WHITE, WHITE, BLACK]
			].flat()
		]
	])('reads %s', (_, file, pixels) => {
		const view = new DataView(file.buffer);
		const read = bmpPixels(file);
		expect(read?.width).toBe(view.getInt32(18, true));
		expect(read?.height).toBe(Math.abs(view.getInt32(22, true)));
		expect(Array.from(read?.rgba ?? [])).toEqual(pixels.flat());
	});

	it.each([
		['no BMP at all', Uint8Array.from({ length: 80 }, () => 7)],
		['rows cut short', bmp({ width: 3, height: -2, bits: 24, rows: bgrRows.slice(0, 20) })],
		['8 bits a pixel', bmp({ width: 4, height: -1, bits: 8, rows: [0, 1, 2, 3], table: [0, 0, 0, 0, 255, 255, 255, 0] })],
		['run-length compression', bmp({ width: 3, height: -2, bits: 24, rows: bgrRows, compression: 1 })],
		['32 bits in another order', bmp({ width: 1, height: -1, bits: 32, rows: [1, 2, 3, 4], masks: [0xff0000, 0xff00, 0xff, 0xff000000] })],
		['no width', bmp({ width: 0, height: -2, bits: 24, rows: [] })]
	])('reads none of %s', (_, file) => {
		expect(bmpPixels(file)).toBeNull();
	});
});
