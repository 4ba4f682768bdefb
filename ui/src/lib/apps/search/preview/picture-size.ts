// The size of a picture, read from its own bytes before the web view is given them. A file of a
// few hundred bytes can declare a picture of billions of pixels, and the engine decodes it whole:
// the preview shows only what it can afford, and only what it can measure first.

/**
 * The most pixels a preview decodes: 60 megapixels (a 50-megapixel photograph fits). Measured in
 * the window, a picture up to this size grew the web process by at most about 750 MiB while it
 * was decoded, a JPEG of incompressible noise included; from 64 megapixels on a JPEG's decoding
 * peaked above 1 GiB.
 */
export const MAX_PICTURE_PIXELS = 60_000_000;

export type PictureFormat = 'png' | 'jpeg' | 'gif' | 'bmp' | 'webp' | 'ico';

export interface PictureSize {
	format: PictureFormat;
	/** The largest width and height the engine may decode the file to. */
	width: number;
	height: number;
}

/** The content type a picture is shown under: the one its bytes are, whatever its name says. */
export const PICTURE_CONTENT_TYPES: Readonly<Record<PictureFormat, string>> = {
	png: 'image/png',
	jpeg: 'image/jpeg',
	gif: 'image/gif',
	bmp: 'image/bmp',
	webp: 'image/webp',
	ico: 'image/x-icon'
};

type Size = { width: number; height: number } | null;

/** Reads numbers of a byte array; a read past its end gives NaN, which no size check passes. */
class Bytes {
	private readonly view: DataView;
	constructor(readonly bytes: Uint8Array) {
		this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
	}
	get length(): number {
		return this.bytes.length;
	}
	u8(at: number): number {
		return at >= 0 && at < this.length ? this.bytes[at] : NaN;
	}
	u16(at: number, little: boolean): number {
		return at >= 0 && at + 2 <= this.length ? this.view.getUint16(at, little) : NaN;
	}
	u24le(at: number): number {
		return this.u16(at, true) + this.u8(at + 2) * 0x10000;
	}
	u32(at: number, little: boolean): number {
		return at >= 0 && at + 4 <= this.length ? this.view.getUint32(at, little) : NaN;
	}
	i32le(at: number): number {
		return at >= 0 && at + 4 <= this.length ? this.view.getInt32(at, true) : NaN;
	}
	startsWith(signature: readonly number[], at = 0): boolean {
		return signature.every((byte, i) => this.u8(at + i) === byte);
	}
	ascii(at: number, length: number): string {
		return String.fromCharCode(...this.bytes.subarray(at, at + length));
	}
}

function size(width: number, height: number): Size {
	return Number.isFinite(width) && Number.isFinite(height) && width > 0 && height > 0
		? { width, height }
		: null;
}

/** The larger of two sizes in each direction; unknown when either is. */
function union(a: Size, b: Size): Size {
	return a && b ? { width: Math.max(a.width, b.width), height: Math.max(a.height, b.height) } : null;
}

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

// The header chunk comes first, always.
function pngSize(data: Bytes, at = 0): Size {
	if (data.ascii(at + 12, 4) !== 'IHDR') return null;
	return size(data.u32(at + 16, false), data.u32(at + 20, false));
}

// The frame header (SOFn) comes after any number of other segments: EXIF and other application
// data, tables, comments. A height of 0 leaves the size to a later marker: not known here.
function jpegSize(data: Bytes): Size {
	let at = 2;
	while (at < data.length) {
		if (data.u8(at) !== 0xff) return null;
		const marker = data.u8(at + 1);
		if (marker === 0xff) {
			at += 1; // fill byte
			continue;
		}
		if (marker === 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
			at += 2; // markers without a length
			continue;
		}
		const isFrameHeader = marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker);
		if (isFrameHeader) return size(data.u16(at + 7, false), data.u16(at + 5, false));
		// The image data begins (or the picture ends) without a frame header.
		if (marker === 0xda || marker === 0xd9) return null;
		const length = data.u16(at + 2, false);
		if (!(length >= 2)) return null;
		at += 2 + length;
	}
	return null;
}

// The logical screen, and every frame: a frame larger than the screen makes the canvas larger.
function gifSize(data: Bytes): Size {
	let canvas = size(data.u16(6, true), data.u16(8, true));
	const flags = data.u8(10);
	let at = 13 + (flags & 0x80 ? 3 * 2 ** ((flags & 7) + 1) : 0);
	const skipSubBlocks = (from: number): number => {
		let next = from;
		while (next < data.length && data.u8(next) !== 0) next += data.u8(next) + 1;
		return next + 1;
	};
	while (at < data.length) {
		const block = data.u8(at);
		if (block === 0x3b) break; // trailer
		if (block === 0x21) {
			at = skipSubBlocks(at + 2);
		} else if (block === 0x2c) {
			const left = data.u16(at + 1, true);
			const top = data.u16(at + 3, true);
			const frame = size(left + data.u16(at + 5, true), top + data.u16(at + 7, true));
			// An empty frame draws nothing; one cut off by the file's end is not counted.
			if (frame) canvas = union(canvas, frame) ?? frame;
			const local = data.u8(at + 9);
			at += 10 + (local & 0x80 ? 3 * 2 ** ((local & 7) + 1) : 0);
			at = skipSubBlocks(at + 1); // past the code size and the image data
		} else {
			break; // not a block: the engine stops here too
		}
	}
	return canvas;
}

// The info header's width and height; a negative height stores the rows top-down. The
// twelve-byte header of the oldest form holds sixteen-bit numbers.
function bitmapSize(data: Bytes, header: number, heightDivisor = 1): Size {
	if (data.u32(header, true) === 12) {
		return size(data.u16(header + 4, true), data.u16(header + 6, true) / heightDivisor);
	}
	return size(Math.abs(data.i32le(header + 4)), Math.abs(data.i32le(header + 8)) / heightDivisor);
}

// Every chunk that sets a size: the extended header's canvas, each animation frame, and the
// lossy (VP8) and lossless (VP8L) images.
function webpSize(data: Bytes): Size {
	let found: Size | undefined;
	const add = (next: Size) => {
		found = found === undefined ? next : union(found, next);
	};
	for (let at = 12; at + 8 <= data.length; ) {
		const type = data.ascii(at, 4);
		const length = data.u32(at + 4, true);
		const body = at + 8;
		if (type === 'VP8X') add(size(data.u24le(body + 4) + 1, data.u24le(body + 7) + 1));
		else if (type === 'ANMF') add(size(data.u24le(body + 6) + 1, data.u24le(body + 9) + 1));
		else if (type === 'VP8 ') add(size(data.u16(body + 6, true) & 0x3fff, data.u16(body + 8, true) & 0x3fff));
		else if (type === 'VP8L') {
			const bits = data.u32(body + 1, true);
			add(size((bits & 0x3fff) + 1, ((bits >>> 14) & 0x3fff) + 1));
		}
		// Frames hold their images inside them.
		if (type === 'ANMF') {
			at = body + 16;
			continue;
		}
		at = body + length + (length % 2);
	}
	return found ?? null;
}

// Every entry, by its directory size and by what it holds (a PNG, or a bitmap whose height
// counts its mask rows too): the engine decodes an entry at the size its data says.
function iconSize(data: Bytes): Size {
	const count = data.u16(4, true);
	if (!(count > 0)) return null;
	let largest: Size = { width: 1, height: 1 };
	for (let i = 0; i < count; i++) {
		const entry = 6 + i * 16;
		const listed = size(data.u8(entry) || 256, data.u8(entry + 1) || 256);
		const offset = data.u32(entry + 12, true);
		const held = data.startsWith(PNG_SIGNATURE, offset) ? pngSize(data, offset) : bitmapSize(data, offset, 2);
		largest = union(union(largest, listed), held);
		if (!largest) return null;
	}
	return largest;
}

/**
 * The format and size of a picture the engine would decode from these bytes, or null when
 * they are none of the formats it is given (PNG, JPEG, GIF, BMP, WebP, ICO and CUR) or their
 * size cannot be read.
 */
export function readPictureSize(bytes: Uint8Array): PictureSize | null {
	const data = new Bytes(bytes);
	const read = (format: PictureFormat, found: Size): PictureSize | null => (found ? { format, ...found } : null);
	if (data.startsWith(PNG_SIGNATURE)) return read('png', pngSize(data));
	if (data.startsWith([0xff, 0xd8, 0xff])) return read('jpeg', jpegSize(data));
	if (data.ascii(0, 6) === 'GIF87a' || data.ascii(0, 6) === 'GIF89a') return read('gif', gifSize(data));
	if (data.ascii(0, 2) === 'BM') return read('bmp', bitmapSize(data, 14));
	if (data.ascii(0, 4) === 'RIFF' && data.ascii(8, 4) === 'WEBP') return read('webp', webpSize(data));
	if (data.startsWith([0, 0, 1, 0]) || data.startsWith([0, 0, 2, 0])) return read('ico', iconSize(data));
	return null;
}

/** Whether a picture of this size may be decoded for a preview. */
export function fitsPreview(picture: { width: number; height: number }): boolean {
	return picture.width * picture.height <= MAX_PICTURE_PIXELS;
}
