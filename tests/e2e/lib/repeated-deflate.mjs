// Zlib streams of data repeated many times, made without ever holding the data: each distinct
// piece is deflated once, ended by a full flush (byte-aligned, its history forgotten), so its
// deflated bytes can follow each other any number of times. A gigabyte of spaces deflates to a
// megabyte this way in a few milliseconds.
import { constants, deflateRawSync } from 'node:zlib';

const ADLER_BASE = 65521;

function adler32(data) {
	let a = 1;
	let b = 0;
	for (let at = 0; at < data.length; ) {
		// Sums stay below 2^53 for far more than this many bytes between reductions.
		for (const end = Math.min(at + (1 << 20), data.length); at < end; at++) {
			a += data[at];
			b += a;
		}
		a %= ADLER_BASE;
		b %= ADLER_BASE;
	}
	return { a, b };
}

/** The Adler-32 of two pieces one after the other, from each one's and the second's length. */
function adlerCombine(first, second, secondLength) {
	const rest = secondLength % ADLER_BASE;
	return {
		a: (first.a + second.a - 1 + ADLER_BASE) % ADLER_BASE,
		b: (first.b + second.b + rest * (first.a - 1 + ADLER_BASE) + ADLER_BASE * 2) % ADLER_BASE
	};
}

/**
 * The zlib stream of `pieces`, each { data, times }: `data` (a Buffer or a latin-1 string)
 * repeated `times` times, the pieces one after the other.
 */
export function deflateRepeats(pieces) {
	const parts = [Buffer.from([0x78, 0xda])];
	let check = { a: 1, b: 0 };
	for (const { data, times = 1 } of pieces) {
		const bytes = typeof data === 'string' ? Buffer.from(data, 'latin1') : data;
		const deflated = deflateRawSync(bytes, { level: 9, finishFlush: constants.Z_FULL_FLUSH });
		const own = adler32(bytes);
		for (let time = 0; time < times; time++) {
			parts.push(deflated);
			check = adlerCombine(check, own, bytes.length);
		}
	}
	const trailer = Buffer.alloc(4);
	trailer.writeUInt32BE(((check.b << 16) | check.a) >>> 0);
	return Buffer.concat([...parts, deflateRawSync(Buffer.alloc(0)), trailer]);
}

/**
 * `unit` repeated `count` times as pieces for deflateRepeats: a chunk of about a MiB of units,
 * as often as it fits, and what is left over.
 */
export function repeatsOf(unit, count) {
	const bytes = typeof unit === 'string' ? Buffer.from(unit, 'latin1') : unit;
	const perChunk = Math.max(1, Math.min(count, Math.floor((1 << 20) / bytes.length)));
	const chunk = (units) => {
		const data = Buffer.alloc(bytes.length * units);
		data.fill(bytes);
		return data;
	};
	const pieces = [{ data: chunk(perChunk), times: Math.floor(count / perChunk) }];
	if (count % perChunk) pieces.push({ data: chunk(count % perChunk), times: 1 });
	return pieces;
}
