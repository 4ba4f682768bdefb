// A baseline JPEG of black and white vertical stripes, of any size, written here without an
// encoder: every 8 × 8 block is flat, so it is coded by its mean alone (a DC difference and an
// end of block), and each row of blocks is a restart interval of its own. The rows are then the
// same bytes over and over, which deflate packs into a few hundred: a picture of tens of
// millions of pixels fits in a small test file.

import { BitWriter, markerSegment } from './bytes.mjs';

const BLACK = -1024; // the DC coefficient of a flat block of 0, with every quantizer 1
const WHITE = 1016; // of a flat block of 255

/** The size category of a DC difference and its extra bits, as the format codes them. */
function category(difference) {
	const size = difference === 0 ? 0 : Math.floor(Math.log2(Math.abs(difference))) + 1;
	return { size, bits: difference < 0 ? difference + (1 << size) - 1 : difference };
}

/**
 * `width` × `height` (multiples of 8), in stripes `stripe` pixels wide starting black; three
 * components (decoded as RGB) unless `grey`.
 */
export function stripedJpeg(width, height, { stripe = 2000, grey = false } = {}) {
	const components = grey ? 1 : 3;
	const columns = width / 8;
	const rows = height / 8;
	// Huffman tables: DC differences of size 0 and 11 (two codes of 2 bits), and on the AC side
	// only the end of block (one code of 1 bit).
	const dcTable = [0x00, 0, 2, ...Array(14).fill(0), 0, 11];
	const acTable = [0x10, 1, ...Array(15).fill(0), 0x00];
	const dcCode = { 0: 0b00, 11: 0b01 };
	const ids = Array.from({ length: components }, (_, i) => i + 1);
	const head = Buffer.concat([
		Buffer.from([0xff, 0xd8]),
		// One quantization table of ones, so a block's DC coefficient is 8 times its mean.
		markerSegment(0xdb, [0, ...Array(64).fill(1)]),
		// The frame: 8 bits, the size, each component unsampled and quantized by that table.
		markerSegment(0xc0, [8, height >> 8, height & 0xff, width >> 8, width & 0xff, components, ...ids.flatMap((id) => [id, 0x11, 0])]),
		markerSegment(0xc4, [...dcTable, ...acTable]),
		// A restart interval of one row of blocks.
		markerSegment(0xdd, [columns >> 8, columns & 0xff]),
		// One scan of every component, all coefficients, with the tables above.
		markerSegment(0xda, [components, ...ids.flatMap((id) => [id, 0x00]), 0, 63, 0])
	]);
	const out = new BitWriter();
	const block = (difference) => {
		const { size, bits } = category(difference);
		out.write(dcCode[size], 2);
		out.write(bits, size);
		out.write(0, 1);
	};
	for (let row = 0; row < rows; row++) {
		if (row > 0) out.marker(0xd0 + ((row - 1) % 8));
		let previous = 0;
		for (let column = 0; column < columns; column++) {
			const value = Math.floor((column * 8) / stripe) % 2 ? WHITE : BLACK;
			block(value - previous);
			previous = value;
			// The colour components stay neutral: their differences are all 0.
			for (let c = 1; c < components; c++) block(0);
		}
		out.align();
	}
	return Buffer.concat([head, out.finish(), Buffer.from([0xff, 0xd9])]);
}
