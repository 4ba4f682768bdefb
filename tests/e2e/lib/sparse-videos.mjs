// AVI files of gigabytes written as holes: uncompressed frames too large for any player to take,
// and Motion-JPEG frames far larger than the container says. Only their headers take room on disk.
import { list, riff, u16, u32 } from './bytes.mjs';
import { greyBaselineJpegPieces } from './hostile-files.mjs';
import { writeSparseFile } from './tree.mjs';

const fourCc = (text) => Buffer.from(text).readUInt32LE();

/**
 * The header list of an AVI of one video stream of `frames` frames at 25 a second, of
 * `width` x `height` as the container tells it, its frames coded by `handler` (a four-letter
 * code, or null for plain pixels) in `bitCount` bits a pixel, each at most `frameBytes` long.
 */
function videoHeaders({ width, height, frames, handler, bitCount, frameBytes }) {
	const avih = Buffer.concat([
		u32(40_000), u32(Math.min(frameBytes * 25, 0xffffffff)), u32(0), u32(0x10), u32(frames), u32(0), u32(1), u32(frameBytes), u32(width), u32(height), Buffer.alloc(16)
	]);
	const strh = Buffer.concat([
		Buffer.from('vids'), handler ? Buffer.from(handler) : u32(0), u32(0), u16(0), u16(0), u32(0), u32(1), u32(25), u32(0), u32(frames),
		u32(frameBytes), u32(0xffffffff), u32(0), u16(0), u16(0), u16(width), u16(height)
	]);
	const strf = Buffer.concat([
		u32(40), u32(width), u32(height), u16(1), u16(bitCount), u32(handler ? fourCc(handler) : 0), u32(handler ? 0 : frameBytes), u32(0), u32(0), u32(0), u32(0)
	]);
	return list('hdrl', riff('avih', avih), list('strl', riff('strh', strh), riff('strf', strf)));
}

/**
 * Writes an AVI at `path` of the frames, each { data: [{ at, data }], length }: pieces within a
 * frame of `length` bytes (zeros elsewhere), under the chunk id `chunkId`. Only the pieces, the
 * chunk headers and the file's own headers and index are written; the rest stays holes.
 */
function writeSparseAvi(path, headers, chunkId, frames) {
	const pieces = [];
	const moviStart = 12 + headers.length;
	let at = moviStart + 12;
	const index = [];
	for (const frame of frames) {
		pieces.push({ at, data: Buffer.concat([Buffer.from(chunkId), u32(frame.length)]) });
		for (const piece of frame.data) pieces.push({ at: at + 8 + piece.at, data: piece.data });
		// Offsets in the index count from the list's "movi".
		index.push(Buffer.concat([Buffer.from(chunkId), u32(0x10), u32(at - (moviStart + 8)), u32(frame.length)]));
		at += 8 + frame.length + (frame.length % 2);
	}
	const moviSize = at - (moviStart + 8);
	const idx1 = riff('idx1', Buffer.concat(index));
	const size = at + idx1.length;
	pieces.push(
		{ at: 0, data: Buffer.concat([Buffer.from('RIFF'), u32(size - 8), Buffer.from('AVI '), headers]) },
		{ at: moviStart, data: Buffer.concat([Buffer.from('LIST'), u32(moviSize), Buffer.from('movi')]) },
		{ at, data: idx1 }
	);
	return writeSparseFile(path, pieces, size);
}

/**
 * An AVI of `frames` uncompressed frames of `width` x `height`, 24 bits a pixel, all black and
 * all holes: 7744 x 7744 makes frames of 180 MB, 3.6 GB for 20 of them.
 */
export function writeUncompressedAvi(path, width, height, frames) {
	const frameBytes = Math.ceil((width * 3) / 4) * 4 * height;
	const headers = videoHeaders({ width, height, frames, handler: null, bitCount: 24, frameBytes });
	return writeSparseAvi(path, headers, '00db', Array.from({ length: frames }, () => ({ data: [], length: frameBytes })));
}

/**
 * A Motion-JPEG AVI whose container says `declared` ({ width, height }) and whose frames, grey
 * baseline JPEGs, are `sizes` ({ width, height } each) in turn, their data holes.
 */
export function writeMotionJpegAvi(path, declared, sizes) {
	const frames = sizes.map(({ width, height }) => {
		const { head, zeros, tail } = greyBaselineJpegPieces(width, height);
		return {
			data: [{ at: 0, data: head }, { at: head.length + zeros, data: tail }],
			length: head.length + zeros + tail.length
		};
	});
	const headers = videoHeaders({ ...declared, frames: sizes.length, handler: 'MJPG', bitCount: 24, frameBytes: Math.max(...frames.map((frame) => frame.length)) });
	return writeSparseAvi(path, headers, '00dc', frames);
}
