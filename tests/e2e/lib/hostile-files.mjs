// Files built to hurt a preview, made on the fly: pictures and videos of a few bytes that decode
// to gigabytes, SVG documents built to take all memory, and an ordinary but large SVG map.
import { crc32, deflateSync } from 'node:zlib';
import { be16, be32, BitWriter, list, markerSegment, riff, u16, u32 } from './bytes.mjs';

const pngChunk = (type, data) => Buffer.concat([be32(data.length), Buffer.from(type), data, be32(crc32(Buffer.concat([Buffer.from(type), data])))]);
const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
/** The rows of a one-bit grey picture, all black, deflated: they come to almost nothing. */
const blackRows = (width, height) => deflateSync(Buffer.alloc((1 + Math.ceil(width / 8)) * height), { level: 9 });
const oneBitGreyHeader = (width, height) => pngChunk('IHDR', Buffer.concat([be32(width), be32(height), Buffer.from([1, 0, 0, 0, 0])]));

/** A PNG of `width` x `height` one-bit grey pixels, all black: the rows deflate to almost nothing. */
export function blackPng(width, height) {
	return Buffer.concat([
		PNG_SIGNATURE,
		oneBitGreyHeader(width, height),
		pngChunk('IDAT', blackRows(width, height)),
		pngChunk('IEND', Buffer.alloc(0))
	]);
}

const GREY_PALETTE = Buffer.concat(Array.from({ length: 256 }, (_, i) => Buffer.from([i, i, i, 0])));

/** A BMP of `width` x `height`, run-length coded, whose data ends at once: 1,080 bytes. */
export function runLengthBmp(width, height) {
	const data = Buffer.from([0, 1]);
	const info = Buffer.concat([u32(40), u32(width), u32(height), u16(1), u16(8), u32(1), u32(data.length), u32(2835), u32(2835), u32(256), u32(0)]);
	const offset = 14 + info.length + GREY_PALETTE.length;
	return Buffer.concat([Buffer.from('BM'), u32(offset + data.length), u32(0), u32(offset), info, GREY_PALETTE, data]);
}

/** An AVI of five run-length coded frames of `width` x `height` that each end at once: 1.4 KB. */
export function runLengthAvi(width, height, frames = 5) {
	const frame = Buffer.from([0, 1]);
	const avih = Buffer.concat([u32(1e6), u32(0), u32(0), u32(0x10), u32(frames), u32(0), u32(1), u32(0), u32(width), u32(height), Buffer.alloc(16)]);
	const strh = Buffer.concat([Buffer.from('vids'), u32(1), u32(0), u16(0), u16(0), u32(0), u32(1), u32(1), u32(0), u32(frames), u32(0), u32(0xffffffff), u32(0), Buffer.alloc(4), u16(width), u16(height)]);
	const strf = Buffer.concat([u32(40), u32(width), u32(height), u16(1), u16(8), u32(1), u32(frame.length), u32(0), u32(0), u32(256), u32(0), GREY_PALETTE]);
	const movi = Array.from({ length: frames }, () => riff('00dc', frame));
	const index = movi.map((_, i) => Buffer.concat([Buffer.from('00dc'), u32(0x10), u32(4 + i * 10), u32(frame.length)]));
	return riff('RIFF', Buffer.concat([
		Buffer.from('AVI '),
		list('hdrl', riff('avih', avih), list('strl', riff('strh', strh), riff('strf', strf))),
		list('movi', ...movi),
		riff('idx1', Buffer.concat(index))
	]));
}

/** Nine levels of entities, each ten of the one below: a billion copies of a word in 600 bytes. */
export function entityBomb() {
	const entities = ['<!ENTITY a0 "lol">'];
	for (let level = 1; level < 10; level++) entities.push(`<!ENTITY a${level} "${`&a${level - 1};`.repeat(10)}">`);
	return `<?xml version="1.0"?>\n<!DOCTYPE svg [\n${entities.join('\n')}\n]>\n<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><text y="20">&a9;</text></svg>\n`;
}

/** Ten levels of groups, each using the one below ten times: ten billion rectangles in 3 KB. */
export function useBomb() {
	const groups = ['<g id="l0"><rect width="1" height="1" fill="red"/></g>'];
	for (let level = 1; level < 10; level++) {
		groups.push(`<g id="l${level}">${Array.from({ length: 10 }, (_, i) => `<use xlink:href="#l${level - 1}" x="${i}"/>`).join('')}</g>`);
	}
	const uses = Array.from({ length: 10 }, (_, i) => `<use xlink:href="#l9" y="${i}"/>`).join('');
	return `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="200"><defs>${groups.join('')}</defs>${uses}</svg>\n`;
}

/** A 5 MB map: 40,000 small outlined polygons over 1600 x 1000. */
export function svgMap() {
	let seed = 1;
	const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
	const shapes = [];
	for (let size = 0; size < 5 * 1024 * 1024; ) {
		const [x, y] = [random() * 1600, random() * 1000];
		const points = Array.from({ length: 12 }, () => `L${(x + random() * 30 - 15).toFixed(1)} ${(y + random() * 30 - 15).toFixed(1)}`);
		const fill = Math.floor(random() * 0xffffff).toString(16).padStart(6, '0');
		const shape = `<path d="M${x.toFixed(1)} ${y.toFixed(1)} ${points.join(' ')} Z" fill="#${fill}" stroke="#333" stroke-width="0.3"/>\n`;
		shapes.push(shape);
		size += shape.length;
	}
	return `<svg xmlns="http://www.w3.org/2000/svg" width="1600" height="1000" viewBox="0 0 1600 1000">\n${shapes.join('')}</svg>\n`;
}

/**
 * An animated PNG of `frames` frames of `width` x `height` one-bit grey pixels, each the whole
 * picture, shown a hundredth of a second each and looped for ever: a few kilobytes a frame on
 * disk, four bytes a pixel for each frame a decoder keeps.
 */
export function animatedPng(width, height, frames) {
	const rows = blackRows(width, height);
	const chunks = [oneBitGreyHeader(width, height), pngChunk('acTL', Buffer.concat([be32(frames), be32(0)]))];
	let sequence = 0;
	for (let frame = 0; frame < frames; frame++) {
		// The whole canvas, a delay of 1/100 s, nothing disposed, drawn over what is there.
		const control = Buffer.concat([be32(sequence++), be32(width), be32(height), be32(0), be32(0), be16(1), be16(100), Buffer.from([0, 0])]);
		chunks.push(pngChunk('fcTL', control));
		chunks.push(frame === 0 ? pngChunk('IDAT', rows) : pngChunk('fdAT', Buffer.concat([be32(sequence++), rows])));
	}
	return Buffer.concat([PNG_SIGNATURE, ...chunks, pngChunk('IEND', Buffer.alloc(0))]);
}

/**
 * A GIF of 100 x 100 that loops for ever through `frames` frames of one pixel each, a hundredth of
 * a second apiece: 23 bytes a frame, so a decoder that counts or keeps its frames meets a million
 * of them.
 */
export function manyFramesGif(frames) {
	const head = Buffer.concat([
		Buffer.from('GIF89a'),
		u16(100),
		u16(100),
		// A global table of two colours, black and white.
		Buffer.from([0x80, 0, 0, 0, 0, 0, 0xff, 0xff, 0xff]),
		// Loop for ever.
		Buffer.from([0x21, 0xff, 0x0b, ...Buffer.from('NETSCAPE2.0'), 0x03, 0x01, 0, 0, 0])
	]);
	const frame = Buffer.from([
		...[0x21, 0xf9, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00],
		...[0x2c, 0, 0, 0, 0, 1, 0, 1, 0, 0],
		// Codes of three bits: clear, colour 0, end.
		...[0x02, 0x02, 0x44, 0x01, 0x00]
	]);
	const body = Buffer.alloc(frame.length * frames);
	body.fill(frame);
	return Buffer.concat([head, body, Buffer.from([0x3b])]);
}

const JPEG_START = Buffer.from([0xff, 0xd8]);
const JPEG_END = Buffer.from([0xff, 0xd9]);
/** A quantisation table of ones: a coefficient is its code's value. */
const QUANTISE_BY_ONE = markerSegment(0xdb, Buffer.from([0x00, ...Array(64).fill(1)]));
/** A frame header of one grey component, 8 bits a sample; `code` tells baseline (0xC0) or progressive (0xC2). */
const greyFrame = (code, width, height) => markerSegment(code, Buffer.concat([Buffer.from([8]), be16(height), be16(width), Buffer.from([1, 1, 0x11, 0])]));
/** A Huffman table of one code, "0", for `symbol`; `kind` 0 for DC coefficients, 1 for AC. */
const oneCodeTable = (kind, symbol) => markerSegment(0xc4, Buffer.from([kind << 4, 1, ...Array(15).fill(0), symbol]));
/** A scan of the one component, of the coefficients `first` to `last`. */
const greyScan = (first, last) => markerSegment(0xda, Buffer.from([1, 1, 0x00, first, last, 0]));
const blocksOf = (width, height) => Math.ceil(width / 8) * Math.ceil(height / 8);

/**
 * `bits` bits of zero codes as bytes, the last padded with ones; `bits` a multiple of eight
 * gives plain zero bytes, which a sparse file may leave as a hole.
 */
function zeroCodes(bits) {
	const data = Buffer.alloc(Math.ceil(bits / 8));
	if (bits % 8) data[data.length - 1] = (1 << (8 - (bits % 8))) - 1;
	return data;
}

/**
 * The AC scan of `blocks` blocks that all end at once, told as runs of ends of block: a run is
 * the code of EOB14 and 14 bits, 16,384 to 32,767 blocks.
 */
function endOfBlockRuns(blocks) {
	if (blocks < 1 << 14) throw new Error(`runs of ends of block cover ${1 << 14} blocks at least, not ${blocks}`);
	const runs = Math.ceil(blocks / 32_767);
	const bits = new BitWriter();
	for (let run = 0; run < runs; run++) {
		// Spread evenly, so that the last run is as long as the others.
		const length = Math.floor((blocks * (run + 1)) / runs) - Math.floor((blocks * run) / runs);
		bits.write(0, 1);
		bits.write(length - (1 << 14), 14);
	}
	return bits.finish();
}

/**
 * A progressive JPEG of one grey component, all of it mid grey: a DC scan of one code a block, then
 * `acScans` times the same AC scan in which every block ends at once. Each AC scan is some
 * 60 bytes on disk and a pass over every block for a decoder.
 */
export function manyScansJpeg(width, height, acScans) {
	const blocks = blocksOf(width, height);
	const acScan = Buffer.concat([greyScan(1, 63), endOfBlockRuns(blocks)]);
	const acScansData = Buffer.alloc(acScan.length * acScans);
	acScansData.fill(acScan);
	return Buffer.concat([
		JPEG_START,
		QUANTISE_BY_ONE,
		greyFrame(0xc2, width, height),
		oneCodeTable(0, 0x00),
		oneCodeTable(1, 0xe0),
		greyScan(0, 0),
		zeroCodes(blocks),
		acScansData,
		JPEG_END
	]);
}

/**
 * A baseline JPEG of one grey component, all of it mid grey, as the pieces of a file: `head` up to
 * the entropy-coded data, `zeros` bytes of data that are all zero (two bits a block: DC category
 * 0, end of block), and `tail` after them. Written sparse, a picture of 40,000 x 40,000 takes a
 * few hundred bytes of disk.
 */
export function greyBaselineJpegPieces(width, height) {
	const bits = 2 * blocksOf(width, height);
	const padded = zeroCodes(bits);
	const zeros = bits % 8 ? padded.length - 1 : padded.length;
	return {
		head: Buffer.concat([JPEG_START, QUANTISE_BY_ONE, greyFrame(0xc0, width, height), oneCodeTable(0, 0x00), oneCodeTable(1, 0x00), greyScan(0, 63)]),
		zeros,
		tail: Buffer.concat([padded.subarray(zeros), JPEG_END])
	};
}

/** The same JPEG whole, for a picture small enough to hold. */
export function greyBaselineJpeg(width, height) {
	const { head, zeros, tail } = greyBaselineJpegPieces(width, height);
	return Buffer.concat([head, Buffer.alloc(zeros), tail]);
}

/**
 * A text of `runs` words, joined by spaces, each `length` times an Arabic letter, a mark on it
 * and a Latin "a": words of 1,020 characters whose direction and shaping change at every third.
 */
export function mixedDirectionsText(runs = 130, length = 340) {
	const word = (run) =>
		Array.from({ length }, (_, i) => {
			const letter = 0x628 + ((run + i) % (0x646 - 0x628 + 1));
			const mark = 0x64b + (i % (0x652 - 0x64b + 1));
			return `${String.fromCodePoint(letter)}${String.fromCodePoint(mark)}a`;
		}).join('');
	return Array.from({ length: runs }, (_, run) => word(run)).join(' ');
}
