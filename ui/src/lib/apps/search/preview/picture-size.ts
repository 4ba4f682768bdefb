// The size of a picture, read from its own bytes before the web view is given them. A file of a
// few hundred bytes can declare a picture of billions of pixels, and the engine decodes it whole:
// the preview shows only what it can afford, and only what it can measure first. It decodes an
// animation frame by frame and a progressive JPEG again after each scan, so the pictures of a
// file are counted too, over all of it.

/**
 * The most pixels a preview decodes: 60 megapixels (a 50-megapixel photograph fits). Measured in
 * the window, a picture up to this size grew the web process by at most about 750 MiB while it
 * was decoded, a JPEG of incompressible noise included; from 64 megapixels on a JPEG's decoding
 * peaked above 1 GiB.
 */
export const MAX_PICTURE_PIXELS = 60_000_000;

/**
 * The most pixels all the frames of an animation may have together: as many as one picture. The
 * engine draws each frame onto a picture of the whole canvas and keeps the frames it has drawn:
 * measured in the window, an animated PNG of 30 to 100 frames of 56 megapixels took the web
 * process to 13.9 GiB. Within this total an animation weighs no more than the largest still
 * picture shown, whose cost was measured.
 */
export const MAX_ANIMATION_PIXELS = MAX_PICTURE_PIXELS;

/**
 * The most pixels a progressive JPEG may decode over all its scans: twenty times one picture.
 * The engine decodes the whole picture again after each scan, so its work grows with the scans
 * (100,000 of them over 56 megapixels kept a core busy without end) while its memory does not.
 * Ordinary encoders write 6 scans for a grey picture, 10 for a colour one and 18 for a CMYK one
 * (libjpeg's standard progressions): twenty passes admit each of them up to the size of one
 * picture, and hold a file of made-up scans to the work of the costliest ordinary one.
 */
export const MAX_SCANNED_PIXELS = 20 * MAX_PICTURE_PIXELS;

/**
 * The most frames an animation may have, and scans a progressive JPEG: 5,000, over three
 * minutes at 25 frames a second. Each costs the engine time and memory beyond its pixels: a GIF
 * of a million one-pixel frames stalled the page for seconds and kept 550 MiB, so 5,000 cost
 * milliseconds and a few MiB. An animation of more frames than this and of a canvas of more
 * than 12,000 pixels (110 x 110) is over its total of pixels anyway.
 */
export const MAX_PICTURE_FRAMES = 5_000;

export type PictureFormat = 'png' | 'jpeg' | 'gif' | 'bmp' | 'webp' | 'ico';

export interface PictureSize {
	format: PictureFormat;
	/** The largest width and height the engine may decode the file to. */
	width: number;
	height: number;
	/**
	 * How many pictures of that size the engine decodes: one for each frame of an animation (each
	 * is drawn onto a picture of the whole canvas, the frame before copied in first, so a frame
	 * costs the canvas whatever part of it it covers), one after each scan of a progressive JPEG,
	 * and 1 for any other picture.
	 */
	frames: number;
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

/** A size and how many pictures of it the engine decodes. */
type Picture = { width: number; height: number; frames: number } | null;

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

/** Four letters as the big-endian number they are stored as: a chunk's type compares as one. */
function fourCC(letters: string): number {
	return [...letters].reduce((number, letter) => number * 0x100 + letter.charCodeAt(0), 0);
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

/** A size decoded `frames` times, at least once: a file of no frame still gets a picture. */
function framed(found: Size, frames: number): Picture {
	return found && { ...found, frames: Math.max(frames, 1) };
}

const PNG_SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

// The header chunk comes first, always.
function pngSize(data: Bytes, at = 0): Size {
	if (data.ascii(at + 12, 4) !== 'IHDR') return null;
	return size(data.u32(at + 16, false), data.u32(at + 20, false));
}

const PNG_FRAME_CONTROL = fourCC('fcTL');
const PNG_END = fourCC('IEND');

// An animated PNG's frames: one for each frame control chunk (fcTL), which also places the frame
// on the canvas; one placed beyond the header's canvas makes it larger. Chunks are passed over by
// their lengths, their data unread.
function pngPicture(data: Bytes): Picture {
	let canvas = pngSize(data);
	let frames = 0;
	for (let at = 8; at + 8 <= data.length; at += 12 + data.u32(at, false)) {
		const type = data.u32(at + 4, false);
		if (type === PNG_END) break;
		if (type !== PNG_FRAME_CONTROL) continue;
		frames += 1;
		const body = at + 8;
		const right = data.u32(body + 12, false) + data.u32(body + 4, false);
		const bottom = data.u32(body + 16, false) + data.u32(body + 8, false);
		const frame = size(right, bottom);
		if (frame) canvas = union(canvas, frame); // one cut off by the file's end is only counted
	}
	return framed(canvas, frames);
}

const START_OF_IMAGE = 0xd8;
const START_OF_SCAN = 0xda;
const END_OF_IMAGE = 0xd9;
// Progressive frame headers: SOF2, SOF6, SOF10 and SOF14.
const PROGRESSIVE_FRAME_HEADERS = [0xc2, 0xc6, 0xca, 0xce];

const isFrameHeader = (marker: number) => marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker);
const isRestart = (marker: number) => marker >= 0xd0 && marker <= 0xd7;

// The frame header (SOFn) comes after any number of other segments: EXIF and other application
// data, tables, comments. Where it begins, or NaN when the image data begins (or the picture
// ends) without one.
function jpegFrameHeader(data: Bytes): number {
	let at = 2;
	while (at < data.length) {
		if (data.u8(at) !== 0xff) return NaN;
		const marker = data.u8(at + 1);
		if (marker === 0xff) {
			at += 1; // fill byte
			continue;
		}
		if (marker === 0x01 || isRestart(marker)) {
			at += 2; // markers without a length
			continue;
		}
		if (isFrameHeader(marker)) return at;
		if (marker === START_OF_SCAN || marker === END_OF_IMAGE) return NaN;
		const length = data.u16(at + 2, false);
		if (!(length >= 2)) return NaN;
		at += 2 + length;
	}
	return NaN;
}

/**
 * Where the next marker from `from` on begins (its last 0xFF byte), or NaN when none does: the
 * first 0xFF byte followed by one that is neither 0 (an 0xFF of a scan's entropy-coded data),
 * 0xFF (a fill byte) nor a restart marker (after which the data goes on). The decoder finds the
 * end of a scan's data so, which has no length, and skips stray bytes between segments so too.
 */
function nextJpegMarker(data: Bytes, from: number): number {
	const bytes = data.bytes;
	for (let at = from; at + 1 < bytes.length; at += 1) {
		if (bytes[at] !== 0xff) continue;
		const marker = bytes[at + 1];
		if (marker !== 0 && marker !== 0xff && !isRestart(marker)) return at;
	}
	return NaN;
}

// Each scan header (SOS) after the frame header, up to the end of the picture: segments are
// passed over by their lengths, a scan's entropy-coded data by looking for the marker that ends
// it. A second start of image, or a segment whose length is broken or runs past the end, stops
// the decoder, and the count.
function jpegScans(data: Bytes, frameHeader: number): number {
	let scans = 0;
	for (let at = frameHeader; at < data.length; ) {
		const marker = data.u8(at + 1);
		if (marker === END_OF_IMAGE || marker === START_OF_IMAGE) break;
		if (marker === START_OF_SCAN) scans += 1;
		const length = marker === 0x01 ? 0 : data.u16(at + 2, false); // TEM has no length
		if (!(length === 0 || length >= 2)) break;
		at = nextJpegMarker(data, at + 2 + length);
	}
	return scans;
}

// A height of 0 leaves the size to a later marker: not known here. A progressive picture is
// decoded again after each of its scans; any other once.
function jpegPicture(data: Bytes): Picture {
	const frameHeader = jpegFrameHeader(data);
	const found = size(data.u16(frameHeader + 7, false), data.u16(frameHeader + 5, false));
	const progressive = PROGRESSIVE_FRAME_HEADERS.includes(data.u8(frameHeader + 1));
	return framed(found, progressive ? jpegScans(data, frameHeader) : 1);
}

// The logical screen, and every frame: a frame larger than the screen makes the canvas larger.
// Each frame's image data is passed over by its sub-blocks' lengths, never decoded.
function gifPicture(data: Bytes): Picture {
	let canvas = size(data.u16(6, true), data.u16(8, true));
	let frames = 0;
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
			frames += 1;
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
	return framed(canvas, frames);
}

// The info header's width and height; a negative height stores the rows top-down. The
// twelve-byte header of the oldest form holds sixteen-bit numbers.
function bitmapSize(data: Bytes, header: number, heightDivisor = 1): Size {
	if (data.u32(header, true) === 12) {
		return size(data.u16(header + 4, true), data.u16(header + 6, true) / heightDivisor);
	}
	return size(Math.abs(data.i32le(header + 4)), Math.abs(data.i32le(header + 8)) / heightDivisor);
}

const WEBP_EXTENDED = fourCC('VP8X');
const WEBP_FRAME = fourCC('ANMF');
const WEBP_LOSSY = fourCC('VP8 ');
const WEBP_LOSSLESS = fourCC('VP8L');

// Every chunk that sets a size: the extended header's canvas, each animation frame (ANMF), and
// the lossy (VP8) and lossless (VP8L) images. Types compare as numbers: a file can hold millions
// of empty chunks.
function webpPicture(data: Bytes): Picture {
	let found: Size | undefined;
	let frames = 0;
	const add = (next: Size) => {
		found = found === undefined ? next : union(found, next);
	};
	for (let at = 12; at + 8 <= data.length; ) {
		const type = data.u32(at, false);
		const length = data.u32(at + 4, true);
		const body = at + 8;
		if (type === WEBP_EXTENDED) add(size(data.u24le(body + 4) + 1, data.u24le(body + 7) + 1));
		else if (type === WEBP_FRAME) add(size(data.u24le(body + 6) + 1, data.u24le(body + 9) + 1));
		else if (type === WEBP_LOSSY) add(size(data.u16(body + 6, true) & 0x3fff, data.u16(body + 8, true) & 0x3fff));
		else if (type === WEBP_LOSSLESS) {
			const bits = data.u32(body + 1, true);
			add(size((bits & 0x3fff) + 1, ((bits >>> 14) & 0x3fff) + 1));
		}
		// Frames hold their images inside them.
		if (type === WEBP_FRAME) {
			frames += 1;
			at = body + 16;
			continue;
		}
		at = body + length + (length % 2);
	}
	return framed(found ?? null, frames);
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
 * The format and size of a picture the engine would decode from these bytes, and how many
 * times, or null when they are none of the formats it is given (PNG, JPEG, GIF, BMP, WebP, ICO
 * and CUR) or their size cannot be read. Frames and scans are counted over all the bytes given:
 * a picture's whole file, as the engine would be given it.
 */
export function readPictureSize(bytes: Uint8Array): PictureSize | null {
	const data = new Bytes(bytes);
	const read = (format: PictureFormat, found: Picture): PictureSize | null => (found ? { format, ...found } : null);
	// A still picture: the engine decodes it once.
	const still = (found: Size) => framed(found, 1);
	if (data.startsWith(PNG_SIGNATURE)) return read('png', pngPicture(data));
	if (data.startsWith([0xff, 0xd8, 0xff])) return read('jpeg', jpegPicture(data));
	if (data.ascii(0, 6) === 'GIF87a' || data.ascii(0, 6) === 'GIF89a') return read('gif', gifPicture(data));
	if (data.ascii(0, 2) === 'BM') return read('bmp', still(bitmapSize(data, 14)));
	if (data.ascii(0, 4) === 'RIFF' && data.ascii(8, 4) === 'WEBP') return read('webp', webpPicture(data));
	if (data.startsWith([0, 0, 1, 0]) || data.startsWith([0, 0, 2, 0])) return read('ico', still(iconSize(data)));
	return null;
}

/** Whether a picture of this size may be decoded for a preview. */
export function fitsPreview(picture: { width: number; height: number }): boolean {
	return picture.width * picture.height <= MAX_PICTURE_PIXELS;
}

/**
 * Whether all the engine decodes of a picture may be decoded for a preview: each picture no
 * larger than one may be, no more of them than an animation may have, and their pixels together
 * within the total for an animation's frames or for a progressive JPEG's scans.
 */
export function fitsPicturePreview(picture: PictureSize): boolean {
	const total = picture.width * picture.height * picture.frames;
	const mostTotal = picture.format === 'jpeg' ? MAX_SCANNED_PIXELS : MAX_ANIMATION_PIXELS;
	return fitsPreview(picture) && picture.frames <= MAX_PICTURE_FRAMES && total <= mostTotal;
}
