// PDFs of one page, built object by object: pages made to cost far more than they show (a path
// of millions of segments, forms that draw each other in a nest, images of hundreds of millions
// of pixels, a JBIG2 image of ten billion behind a small dictionary), each a few kilobytes of
// compressed contents, a page of a JPEG 2000 image and one of a JPEG far wider than any canvas.
import { deflateSync } from 'node:zlib';
import { be32 } from './bytes.mjs';
import { stripedJpeg } from './striped-jpeg.mjs';
import { deflateRepeats, repeatsOf } from './repeated-deflate.mjs';

/** The bytes of object `number`: a dictionary text, or a stream (see onePagePdf). */
function objectBytes(number, object) {
	if (typeof object === 'string') return Buffer.from(`${number} 0 obj\n${object}\nendobj\n`, 'latin1');
	const data = object.raw ? object.data : deflateSync(object.data, { level: 9 });
	const filter = object.raw ? '' : object.decode ? ` /Filter [/FlateDecode ${object.decode}]` : ' /Filter /FlateDecode';
	return Buffer.concat([
		Buffer.from(`${number} 0 obj\n<< ${object.dict} /Length ${data.length}${filter} >>\nstream\n`, 'latin1'),
		data,
		Buffer.from('\nendstream\nendobj\n', 'latin1')
	]);
}

/**
 * A PDF's objects, from the header on: object 1 is the catalog and 2 the page tree; the page is
 * 3, its contents 4, and the page's resources name what `resources` holds. Gives the bytes as
 * parts, each object's offset and the offset after them.
 */
function onePageObjects(contents, { resources = '', objects = [], mediaBox = [0, 0, 612, 792] }) {
	const all = [
		'<< /Type /Catalog /Pages 2 0 R >>',
		'<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
		`<< /Type /Page /Parent 2 0 R /MediaBox [${mediaBox.join(' ')}] /Resources << ${resources} >> /Contents 4 0 R >>`,
		typeof contents === 'string' ? { dict: '', data: Buffer.from(contents, 'latin1') } : contents,
		...objects
	];
	const parts = [Buffer.from('%PDF-1.7\n%\xe2\xe3\xcf\xd3\n', 'latin1')];
	let at = parts[0].length;
	const offsets = all.map((object, index) => {
		const body = objectBytes(index + 1, object);
		parts.push(body);
		at += body.length;
		return at - body.length;
	});
	return { parts, offsets, at };
}

/**
 * A PDF of one page from its objects: each a dictionary text, or { dict, data } for a stream
 * whose data is compressed here ({ dict, data, decode: '/DCTDecode' } for one whose inflated data a
 * further filter reads; { dict, data, raw: true } for one whose dictionary names its
 * own filter). Object 1 is the catalog and 2 the page tree; the page is 3, its contents 4 (a
 * text, or a stream object as the others), and the page's resources name what `resources` holds.
 */
export function onePagePdf(contents, options = {}) {
	const { parts, offsets, at } = onePageObjects(contents, options);
	const table =
		`xref\n0 ${offsets.length + 1}\n0000000000 65535 f \n` +
		offsets.map((offset) => `${String(offset).padStart(10, '0')} 00000 n \n`).join('') +
		`trailer\n<< /Size ${offsets.length + 1} /Root 1 0 R >>\nstartxref\n${at}\n%%EOF\n`;
	parts.push(Buffer.from(table, 'latin1'));
	return Buffer.concat(parts);
}

/**
 * The same page, its objects found through a cross-reference stream of `entries` entries of six
 * bytes (/W [1 4 1]): the file's own, then free ones to the end, all deflated to a few hundred
 * kilobytes for 40 million.
 */
export function onePagePdfWithXrefStream(contents, entries, options = {}) {
	const { parts, offsets, at } = onePageObjects(contents, options);
	const entry = (type, offset, generation) => Buffer.from([type, ...be32(offset), generation]);
	const own = [entry(0, 0, 255), ...offsets.map((offset) => entry(1, offset, 0)), entry(1, at, 0)];
	const number = offsets.length + 1;
	const data = deflateRepeats([{ data: Buffer.concat(own) }, ...repeatsOf(entry(0, 0, 0), entries - own.length)]);
	parts.push(
		objectBytes(number, { dict: `/Type /XRef /Size ${entries} /W [1 4 1] /Root 1 0 R /Filter /FlateDecode`, data, raw: true }),
		Buffer.from(`startxref\n${at}\n%%EOF\n`, 'latin1')
	);
	return Buffer.concat(parts);
}

const CORNERS = ['612 792 l', '612 0 l', '0 792 l', '0 0 l'];

/** One filled path of `segments` line segments, going back and forth across the page. */
export function pathBombPdf(segments, { zigzag = false } = {}) {
	const lines = ['0 0 m'];
	for (let i = 0; i < segments; i++) {
		// A zigzag walks down the page; otherwise every segment crosses the whole page again.
		lines.push(zigzag ? `${i % 2 ? 600 : 12} ${i % 780} l` : CORNERS[i % 4]);
	}
	lines.push('f');
	return onePagePdf(lines.join('\n'));
}

/** `count` draws of the form named /X, each moved `step` further. */
export const drawsOfX = (count, step = 1) => Array.from({ length: count }, (_, i) => `q 1 0 0 1 ${i * step} ${i * step} cm /X Do Q`).join('\n');

/**
 * `depth` levels of forms numbered from `first`, the deepest first, each drawing the level below
 * `fanOut` times, slightly moved, the deepest a small square: drawing the top one draws
 * fanOut^(depth - 1) squares. Gives the objects and the top's number.
 */
export function formNest(first, depth, fanOut) {
	const objects = [{ dict: '/Type /XObject /Subtype /Form /BBox [0 0 612 792]', data: Buffer.from('0 0 1 1 re f', 'latin1') }];
	for (let level = 1; level < depth; level++) {
		objects.push({
			dict: `/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /XObject << /X ${first + level - 1} 0 R >> >>`,
			data: Buffer.from(drawsOfX(fanOut, 0.5), 'latin1')
		});
	}
	return { objects, top: first + depth - 1 };
}

/**
 * `depth` levels of forms, each drawing the level below `fanOut` times, slightly moved: the page
 * draws fanOut^depth copies of one small square.
 */
export function nestedFormsPdf(depth = 10, fanOut = 10) {
	// The forms follow the page's contents (4).
	const { objects, top } = formNest(5, depth, fanOut);
	return onePagePdf(drawsOfX(fanOut), { resources: `/XObject << /X ${top} 0 R >>`, objects });
}

/** One image `width` × `height`, 1 bit a pixel, all black, drawn over the page (as a mask if asked). */
export function hugeImagePdf(width, height, { mask = false } = {}) {
	const data = Buffer.alloc(Math.ceil(width / 8) * height);
	const kind = mask ? '/ImageMask true' : '/ColorSpace /DeviceGray /BitsPerComponent 1';
	return onePagePdf('q 612 0 0 792 0 0 cm /I Do Q', {
		resources: '/XObject << /I 5 0 R >>',
		objects: [{ dict: `/Type /XObject /Subtype /Image /Width ${width} /Height ${height} ${kind}`, data }]
	});
}

/**
 * One JBIG2 image whose dictionary says 1,000 × 1,000 pixels while its own data declares a page
 * and a region of 100,000 × 100,000, coded as a JBIG2 file built to take all memory codes it: the
 * same two bytes 20,000 times, which deflate packs into about a hundred.
 */
export function jbig2BombPdf() {
	const side = (100_000).toString(16).padStart(8, '0').repeat(2);
	const segments = Buffer.from(
		// The page information: number 0, of page 1, 19 bytes; its size, no resolution, flags.
		`0000000030000100000013${side}${'00'.repeat(8)}010000` +
			// An immediate generic region, number 1, of page 1, 40,722 bytes: its size and place,
			// its flags and adaptive pixels, then the start of its coded data.
			`0000000126000100009f12${side}${'00'.repeat(8)}000003fffdff02fefefeac01`,
		'hex'
	);
	const coded = Buffer.alloc(40_763 - segments.length - 2, Buffer.from([0xff, 0x7f]));
	return onePagePdf('q 612 0 0 792 0 0 cm /I Do Q', {
		resources: '/XObject << /I 5 0 R >>',
		objects: [
			{
				dict: '/Type /XObject /Subtype /Image /Width 1000 /Height 1000 /BitsPerComponent 1',
				data: Buffer.concat([segments, coded, Buffer.from([0xff, 0xac])]),
				decode: '/JBIG2Decode'
			}
		]
	});
}

/**
 * A 1024 × 1024 gradient, red to blue, as a JPEG 2000 file (made with OpenJPEG's opj_compress at
 * a ratio of 2000): large enough that the library makes a picture of it in the parsing worker,
 * which must reach the page that draws it whole.
 */
const GRADIENT_JP2 = Buffer.from(
	'AAAADGpQICANCocKAAAAFGZ0eXBqcDIgAAAAAGpwMiAAAAAtanAyaAAAABZpaGRyAAAEAAAABAAAAw8HAAAAAAAPY29scgEAAAAA' +
		'ABAAAAuganAyY/9P/1EALwAAAAAEAAAABAAAAAAAAAAAAAAABAAAAAQAAAAAAAAAAAAAAw8BAQ8BAQ8BAf9SAAwAAAABAQUEBAAB' +
		'/1wAE0CAiIiQiIiQiIiQiIiQiIiQ/2QAJQABQ3JlYXRlZCBieSBPcGVuSlBFRyB2ZXJzaW9uIDIuNS4w/5AACgAAAAALGQAB/5PP' +
		'/BAkEVBUr/9vj41u3/iNigDMsUDyv/9o/xuAAAAAMJCX9FFmsyAAAGEhLvYYABhIS+tGdAAAAAYSEu69YAGEhLwSbAADCQl4t4i3' +
		'fUaOReUwsBZT33m3etSk5znOc5znOc5znOc5znMJO+8271qUnOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znO' +
		'c5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znQ' +
		'eZSiAAAAAAAAkAIAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA' +
		'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAABQzKOVr3/3/7OijcoArNDVwjeBmszMzMzMzM2oj/' +
		'U1fZLTSQ1cI3gZrMzMzMzMzM2oj4V2AAAAADCQl/zVbAAAAAGEhL8m8QAAAwkJftpkAAAGEhL9tMgAAAwkJeEpwVXCN4GazMzMzM' +
		'zMzMzL4nKEtz2QAYSEvBJsAAMJCXgC0AAGEhLwBaAADCQl4AtAABhIS8AWgAAwkJeALUhOM9Aeo2222222222iPkkkkkkkkkkkkk' +
		'kbck5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5' +
		'znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5zmuGVvUbbbbbbbbbbbUJFaDbkkkkkkkkkkeyRAAA' +
		'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA' +
		'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAABBMJf+U3dAFZoauEbwM1mZmZmZmZmX/94vfSAFT7C/DsQAW9ypcdftGLq' +
		'vr7AwNPg1/9FX4AAAMJCX9ND90ikCKGgUjPQHqNttttttttsk7BLyJiAADCQl4AtAABhIS8AWgAAAwkJd7DAAMJCXnQrTOFVwjeB' +
		'mszMzMzMzMzMzH361KTnOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5zn' +
		'Oc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOcwk77zbvWpSc5znOc5znOc5znOc5zuXJ1bbbbbbbbbbbbbQ9qgAAAA' +
		'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA' +
		'AAAAAAAAAAAAAAAAAAAACQAgAAAAAAAAqZwPUbbbbbbbbbbbhtv+hhYrNGS00kNXCN4GazMzMzMzMzNqI/8fTtAFZoauEbwM1mZm' +
		'ZmZmZmbUR8UpKAKzQ1cI3gZrMzMzMzMzMvzLMzMzMzMzMzMzMzMzMzQIj+b/KgCs0NXCN4GazMzMzMzMzNqI+KUlAFZoauEbwM1m' +
		'ZmZmZmZmX5lmZmZmZmZmZmZmZmZmZoER8x8AIoaBSM9Aeo222222223DbfyzmAihoFIz0B6jbbbbbbbbcNt2/1SE4z0B6jbbbbbb' +
		'bbbhtu3/KQnGegPUbbbbbbbbbcNt2/6kJxnoD1G222222222/QzmZmZmZmZmZmZmZmZmZkuCelvUbbbbbbbbbbbiKPpb1G222222' +
		'22224ij6W9RttttttttttuIo+lvUbbbbbbbbbbbiKPpb1G22222222224ij6W9RttttttttttuIo+lvUbbbbbbbbbbbjiVKTnOc5' +
		'znOc5znOc5znOc5znMtac5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znO' +
		'c5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znOc5znO' +
		'c5znPj+jbbbbbbbbbbbbaHtUAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA' +
		'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAKflb1G22222222224bb/m0nQBWaGrh' +
		'G8DNZmZmZmZmZl+AoD+R8OGNYqd/1OIgAwkAUZEhLA/wBhH2GaJCUSJgGEhKA+igP5Ig4YwKo3/U4iADCQBRkSEsD/AGEfYZokJR' +
		'ImAYSEoD8MC9F4CgH7HI+FBAKo5/f4u2AAAYSEnMgGEhL78ZgABhISMeYYSEmiaAYSEjJLX4kCu5IYSEhoe9XLGLngwFSJ9/oB+x' +
		'0PhQKqpOf3+LtgAAGEhJzIBhIS+/GYAAYSEjHmGEhJomgGEhJEixhISEBtYBA0cpMmL5PiXLD8dT0iaAsAQCugFd/Mz/TMwO0m3/' +
		'ctyB2m3EWev/fw7Sbf9y3IHabcRZ6/9/+FBAKo5/f4u2AAAYSEnMgGEhL78ZgABhISMeYYSEvOqrHzVIrY30V+egvxUSSnArh/9/' +
		'+FBAKo5/f4u2AAAYSEnMgGEhL78ZgABhISMeYYSEvOqrHzVIrY30V+egvxUSSnArh/9/sAQCugFd/Mz/TMzxNACqL0RqFxfjAdvT' +
		'f/E0AKovRGoXF+MB29N/+FAqqk5/f4u2AAAYSEnMgGEhL78ZgABhISMeYYSElaQBIVDAFZjRE28YXKEFpfGEGx+f+FAqqk5/f4u2' +
		'AAAYSEnMgGEhL78ZgABhISMeYYSElaQBIVDAFZjRE28YXKEFpfGEGx+fgKYAYCsgKzgKyArP4EH8CD+BB/AgAN3GOocG9lv5teaq' +
		'4N3GOocG9lv5teaq4N3GOocG9lv5teaq4N3GOocG9lv5teaq4PhQQCqOf3+LtgAAGEhJzIBhIS/42JN9wQ8j9cdXAO3Y+FBAKo5/' +
		'f4u2AAAYSEnMgGEhL/jYk33BDyP1x1cA7dj4UEAqjn9/i7YAABhIScyAYSEv+NiTfcEPI/XHVwDt2PhQQCqOf3+LtgAAGEhJzIBh' +
		'IS/42JN9wQ8j9cdXAO3YpJAD/Ag/gQf4EH8CAPhQKqpOf3+LtgAAGEhJzIBhIS/4oppkXABrgC9rxhS/+FAqqk5/f4u2AAAYSEnM' +
		'gGEhL/iimmRcAGuAL2vGFL/4UCqqTn9/i7YAABhIScyAYSEv+KKaZFwAa4Ava8YUv/hQKqpOf3+LtgAAGEhJzIBhIS/4oppkXABr' +
		'gC9rxhS/gKSSSQAf7An9gT/YE/sCf9gT+wJ/sCf2BID4UEAqjn9//In4UEAqjn9//In4UEAqjn9//In4UEAqjn9//In4UEAqjn9/' +
		'/In4UEAqjn9//In4UEAqjn9//In4UEAqjn9//ImkkkkAH+wJ/YE/2BP7An/YE/sCf7An9gSA+FAqqk5/f/xB+FAqqk5/f/xB+FAq' +
		'qk5/f/xB+FAqqk5/f/xB+FAqqk5/f/xB+FAqqk5/f/xB+FAqqk5/f/xB+FAqqk5/f/xB/9k=',
	'base64'
);

/** A page filled by a JPEG 2000 picture of a gradient. */
export function jpegTwoThousandPdf() {
	return onePagePdf('q 612 0 0 792 0 0 cm /I Do Q', {
		resources: '/XObject << /I 5 0 R >>',
		objects: [
			{
				dict: '/Type /XObject /Subtype /Image /Width 1024 /Height 1024 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /JPXDecode',
				data: GRADIENT_JP2,
				raw: true
			}
		]
	});
}

/**
 * A page of 500 × 125 points filled by a JPEG of black and white stripes, 40,000 × 512 pixels
 * (20.5 megapixels, under the preview's limit, yet wider than any canvas), RGB or `grey`.
 */
export function wideJpegPdf({ grey = false } = {}) {
	const [width, height] = [40_000, 512];
	const colours = grey ? '/DeviceGray' : '/DeviceRGB';
	return onePagePdf('q 500 0 0 125 0 0 cm /I Do Q', {
		mediaBox: [0, 0, 500, 125],
		resources: '/XObject << /I 5 0 R >>',
		objects: [
			{
				dict: `/Type /XObject /Subtype /Image /Width ${width} /Height ${height} /ColorSpace ${colours} /BitsPerComponent 8`,
				data: stripedJpeg(width, height, { grey }),
				decode: '/DCTDecode'
			}
		]
	});
}
