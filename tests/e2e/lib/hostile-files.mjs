// Files built to hurt a preview, made on the fly: pictures and videos of a few bytes that decode
// to gigabytes, SVG documents built to take all memory, and an ordinary but large SVG map.
import { crc32, deflateSync } from 'node:zlib';

const u16 = (n) => Buffer.from([n & 0xff, (n >> 8) & 0xff]);
const u32 = (n) => {
	const b = Buffer.alloc(4);
	b.writeUInt32LE(n >>> 0);
	return b;
};
const be32 = (n) => {
	const b = Buffer.alloc(4);
	b.writeUInt32BE(n >>> 0);
	return b;
};

const pngChunk = (type, data) => Buffer.concat([be32(data.length), Buffer.from(type), data, be32(crc32(Buffer.concat([Buffer.from(type), data])))]);
const PNG_SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const greyHeader = (width, height) => pngChunk('IHDR', Buffer.concat([be32(width), be32(height), Buffer.from([1, 0, 0, 0, 0])]));
/** The rows of `width` x `height` one-bit grey pixels, all black, deflated to almost nothing. */
const blackRows = (width, height) => deflateSync(Buffer.alloc((1 + Math.ceil(width / 8)) * height), { level: 9 });

/** A PNG of `width` x `height` one-bit grey pixels, all black: the rows deflate to almost nothing. */
export function blackPng(width, height) {
	return Buffer.concat([PNG_SIGNATURE, greyHeader(width, height), pngChunk('IDAT', blackRows(width, height)), pngChunk('IEND', Buffer.alloc(0))]);
}

/** The same as an animation of `frames` frames, each of the whole canvas and the same few bytes. */
export function blackAnimatedPng(width, height, frames) {
	const rows = blackRows(width, height);
	let sequence = 0;
	const animation = [];
	for (let frame = 0; frame < frames; frame++) {
		// Delay 1/100 s; disposed of and blended over nothing.
		const control = Buffer.concat([be32(sequence++), be32(width), be32(height), be32(0), be32(0), Buffer.from([0, 1, 0, 100, 0, 0])]);
		animation.push(pngChunk('fcTL', control));
		animation.push(frame === 0 ? pngChunk('IDAT', rows) : pngChunk('fdAT', Buffer.concat([be32(sequence++), rows])));
	}
	const playsForever = pngChunk('acTL', Buffer.concat([be32(frames), be32(0)]));
	return Buffer.concat([PNG_SIGNATURE, greyHeader(width, height), playsForever, ...animation, pngChunk('IEND', Buffer.alloc(0))]);
}

const GREY_PALETTE = Buffer.concat(Array.from({ length: 256 }, (_, i) => Buffer.from([i, i, i, 0])));

/** A BMP of `width` x `height`, run-length coded, whose data ends at once: 1,080 bytes. */
export function runLengthBmp(width, height) {
	const data = Buffer.from([0, 1]);
	const info = Buffer.concat([u32(40), u32(width), u32(height), u16(1), u16(8), u32(1), u32(data.length), u32(2835), u32(2835), u32(256), u32(0)]);
	const offset = 14 + info.length + GREY_PALETTE.length;
	return Buffer.concat([Buffer.from('BM'), u32(offset + data.length), u32(0), u32(offset), info, GREY_PALETTE, data]);
}

const riff = (id, body) => Buffer.concat([Buffer.from(id), u32(body.length), body, body.length % 2 ? Buffer.alloc(1) : Buffer.alloc(0)]);
const list = (kind, ...items) => riff('LIST', Buffer.concat([Buffer.from(kind), ...items]));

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
