// PDFs of one page, built object by object: pages made to cost far more than they show (a path
// of millions of segments, forms that draw each other in a nest, images of hundreds of millions
// of pixels), each a few kilobytes of compressed contents, and a page of a JPEG 2000 image.
import { deflateSync } from 'node:zlib';

/**
 * A PDF of one page from its objects: each a dictionary text, or { dict, data } for a stream
 * whose data is compressed here ({ dict, data, raw: true } for one whose dictionary names its
 * own filter). Object 1 is the catalog and 2 the page tree; the page is 3, its
 * contents 4, and the page's resources name what `resources` holds.
 */
export function onePagePdf(contents, { resources = '', objects = [], mediaBox = [0, 0, 612, 792] } = {}) {
	const all = [
		'<< /Type /Catalog /Pages 2 0 R >>',
		'<< /Type /Pages /Kids [3 0 R] /Count 1 >>',
		`<< /Type /Page /Parent 2 0 R /MediaBox [${mediaBox.join(' ')}] /Resources << ${resources} >> /Contents 4 0 R >>`,
		{ dict: '', data: Buffer.from(contents, 'latin1') },
		...objects
	];
	const parts = [Buffer.from('%PDF-1.7\n%\xe2\xe3\xcf\xd3\n', 'latin1')];
	let at = parts[0].length;
	const offsets = [];
	all.forEach((object, index) => {
		offsets.push(at);
		let body;
		if (typeof object === 'string') {
			body = Buffer.from(`${index + 1} 0 obj\n${object}\nendobj\n`, 'latin1');
		} else {
			const data = object.raw ? object.data : deflateSync(object.data, { level: 9 });
			const filter = object.raw ? '' : ' /Filter /FlateDecode';
			body = Buffer.concat([
				Buffer.from(`${index + 1} 0 obj\n<< ${object.dict} /Length ${data.length}${filter} >>\nstream\n`, 'latin1'),
				data,
				Buffer.from('\nendstream\nendobj\n', 'latin1')
			]);
		}
		parts.push(body);
		at += body.length;
	});
	const table =
		`xref\n0 ${all.length + 1}\n0000000000 65535 f \n` +
		offsets.map((offset) => `${String(offset).padStart(10, '0')} 00000 n \n`).join('') +
		`trailer\n<< /Size ${all.length + 1} /Root 1 0 R >>\nstartxref\n${at}\n%%EOF\n`;
	parts.push(Buffer.from(table, 'latin1'));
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

/**
 * `depth` levels of forms, each drawing the level below `fanOut` times, slightly moved: the page
 * draws fanOut^depth copies of one small square.
 */
export function nestedFormsPdf(depth = 10, fanOut = 10) {
	const objects = [];
	// Object numbers: the forms follow the page's contents (4), the deepest first.
	const first = 5;
	objects.push({ dict: '/Type /XObject /Subtype /Form /BBox [0 0 612 792]', data: Buffer.from('0 0 1 1 re f', 'latin1') });
	for (let level = 1; level < depth; level++) {
		const below = first + level - 1;
		const draws = Array.from({ length: fanOut }, (_, i) => `q 1 0 0 1 ${i * 0.5} ${i * 0.5} cm /X Do Q`).join('\n');
		objects.push({
			dict: `/Type /XObject /Subtype /Form /BBox [0 0 612 792] /Resources << /XObject << /X ${below} 0 R >> >>`,
			data: Buffer.from(draws, 'latin1')
		});
	}
	const top = first + depth - 1;
	const page = Array.from({ length: fanOut }, (_, i) => `q 1 0 0 1 ${i} ${i} cm /X Do Q`).join('\n');
	return onePagePdf(page, { resources: `/XObject << /X ${top} 0 R >>`, objects });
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
 * A 256 × 256 gradient, red to blue, as a JPEG 2000 file (made with OpenJPEG's opj_compress at a
 * ratio of 200): large enough that decoding it takes the parsing worker a moment.
 */
const GRADIENT_JP2 = Buffer.from(
	'AAAADGpQICANCocKAAAAFGZ0eXBqcDIgAAAAAGpwMiAAAAAtanAyaAAAABZpaGRyAAABAAAAAQAAAw8HAAAAAAAPY29scgEAAAAA' +
		'ABAAAAKPanAyY/9P/1EALwAAAAABAAAAAQAAAAAAAAAAAAAAAQAAAAEAAAAAAAAAAAAAAw8BAQ8BAQ8BAf9SAAwAAAABAQUEBAAB' +
		'/1wAE0CAiIiQiIiQiIiQiIiQiIiQ/2QAJQABQ3JlYXRlZCBieSBPcGVuSlBFRyB2ZXJzaW9uIDIuNS4w/5AACgAAAAACCAAB/5PP' +
		'/Cg4EVBUo3CuogAAAAAGEhHf+IJQO7kPHUBLE+ZlLId/BgkAADBFjsNftkEFVwwRSATq4SH0FCM9Adg2iRtyTnOdA07keyRAABQj' +
		'eI5zWbUOqnquEh6zg8DUIgBgZn/f+IJoFABbHwJDI/vmY+gIBAAKFB8QAghDasBVcMD8Y6FVwv1euNSjlXC8nOc5znOc5znVISAA' +
		'AAAAABhIJPNGa2obaCq4SIL9M3gnOckN4H+AoP7B4D2mNFsQ3Fw6FNF1e/1kUaD+weA+YqKtiG4uHQpour3+siiAoH9hgJ2sKUEA' +
		'wxgGDIUY6bkHZVSlsIJW5DeBP6B/YYCdlqkBAMMYBgyFGOm5B2VUpbCCVuQ3gT+AoD+CEOGNYqd/1OIgAwkAUZEhLA/wBhH2GaI/' +
		'8jRH/kaI/2Roj6A/gfDhjAqjf9TiIAMJAFGRISwP8AYR9hmiP/I0R/5GiQl/gKAfqQD4UEAqjn9/i7YAABhIScyAYSEv+2aAAAAD' +
		'CQkLvwwkJaAfqQD4UCqqTn9/i7YAABhIScyAYSEv+2aAAAADCQkLvwwkJYCkAfyEv5CQ+FBAKo5/f/7Z4gAAAAAAMJCP+FBAKo5/' +
		'f/7Z4gAAAAAAMJCPpAH8hL+QkPhQKqpOf3/+2eIAAAAAADCQj/hQKqpOf3/+2eIAAAAAADCQj//Z',
	'base64'
);

/** A page filled by a JPEG 2000 picture of a gradient. */
export function jpegTwoThousandPdf() {
	return onePagePdf('q 612 0 0 792 0 0 cm /I Do Q', {
		resources: '/XObject << /I 5 0 R >>',
		objects: [
			{
				dict: '/Type /XObject /Subtype /Image /Width 256 /Height 256 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /JPXDecode',
				data: GRADIENT_JP2,
				raw: true
			}
		]
	});
}
