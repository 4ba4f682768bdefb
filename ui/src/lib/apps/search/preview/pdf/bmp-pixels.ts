// The BMP files the PDF library writes of an image it has to make smaller (bmp-decoder.ts says
// why they are read here), read back into RGBA pixels. The library writes three kinds: 1 bit a
// pixel with a table of two colours, 24 bits (blue, green, red), and 32 bits whose masks put red,
// green, blue and alpha in that byte order; each row padded to 4 bytes. A file of another kind is
// none of the library's and is not read.

export interface BmpPixels {
	width: number;
	height: number;
	/** Four bytes a pixel, red, green, blue and alpha, row by row from the top. */
	rgba: Uint8ClampedArray<ArrayBuffer>;
}

const FILE_HEADER_BYTES = 14;
const INFO_HEADER_BYTES = 40;
const NO_COMPRESSION = 0;
const BIT_FIELDS = 3;
/** The masks of red, green, blue and alpha that leave the bytes of a pixel in RGBA order. */
const RGBA_MASKS = [0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000];

/** Copies one row of pixels at `from` in the file to `to` in the RGBA pixels. */
type RowReader = (file: Uint8Array, from: number, rgba: Uint8ClampedArray, to: number, width: number) => void;

const readRgba: RowReader = (file, from, rgba, to, width) => rgba.set(file.subarray(from, from + width * 4), to);

const readBgr: RowReader = (file, from, rgba, to, width) => {
	for (let x = 0; x < width; x++, from += 3, to += 4) {
		rgba[to] = file[from + 2];
		rgba[to + 1] = file[from + 1];
		rgba[to + 2] = file[from];
		rgba[to + 3] = 255;
	}
};

/** Rows of 1 bit a pixel, the first pixel in the high bit, each bit choosing one of two colours. */
function twoColourReader(colours: [number[], number[]]): RowReader {
	return (file, from, rgba, to, width) => {
		for (let x = 0; x < width; x++, to += 4) {
			const colour = colours[(file[from + (x >> 3)] >> (7 - (x & 7))) & 1];
			rgba[to] = colour[0];
			rgba[to + 1] = colour[1];
			rgba[to + 2] = colour[2];
			rgba[to + 3] = 255;
		}
	};
}

/** How the file's rows are to be read, or null when it is none of the library's kinds. */
function rowReader(view: DataView, bits: number, compression: number, headerBytes: number): RowReader | null {
	if (bits === 24 && compression === NO_COMPRESSION) return readBgr;
	if (bits === 32 && compression === BIT_FIELDS && headerBytes >= INFO_HEADER_BYTES + RGBA_MASKS.length * 4) {
		const masks = RGBA_MASKS.map((_, i) => view.getUint32(FILE_HEADER_BYTES + INFO_HEADER_BYTES + i * 4, true));
		return masks.every((mask, i) => mask === RGBA_MASKS[i]) ? readRgba : null;
	}
	if (bits === 1 && compression === NO_COMPRESSION) {
		const table = FILE_HEADER_BYTES + headerBytes;
		if (table + 8 > view.byteLength) return null;
		// Each colour of the table is blue, green, red and a byte left unused.
		const colour = (at: number) => [view.getUint8(at + 2), view.getUint8(at + 1), view.getUint8(at)];
		return twoColourReader([colour(table), colour(table + 4)]);
	}
	return null;
}

/** The pixels of a BMP file of one of the library's kinds, or null for any other file. */
export function bmpPixels(file: Uint8Array): BmpPixels | null {
	if (file.length < FILE_HEADER_BYTES + INFO_HEADER_BYTES) return null;
	const view = new DataView(file.buffer, file.byteOffset, file.byteLength);
	if (view.getUint16(0, true) !== 0x4d42) return null;
	const pixelsAt = view.getUint32(10, true);
	const headerBytes = view.getUint32(14, true);
	const width = view.getInt32(18, true);
	// A negative height stores the rows from the top down.
	const storedHeight = view.getInt32(22, true);
	const height = Math.abs(storedHeight);
	const bits = view.getUint16(28, true);
	const read = rowReader(view, bits, view.getUint32(30, true), headerBytes);
	if (!read || width <= 0 || height === 0) return null;
	const rowBytes = Math.ceil((width * bits) / 32) * 4;
	if (pixelsAt + rowBytes * height > file.length) return null;
	const rgba = new Uint8ClampedArray(width * height * 4);
	for (let y = 0; y < height; y++) {
		const stored = storedHeight < 0 ? y : height - 1 - y;
		read(file, pixelsAt + stored * rowBytes, rgba, y * width * 4, width);
	}
	return { width, height, rgba };
}
