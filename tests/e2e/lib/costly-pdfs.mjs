// One-page PDFs whose cost hides where a reader may not count it: in invisible text, in a tiling
// pattern's cell or a Type 3 glyph, in a shading's mesh or sampled function, in a content stream
// or cross-reference stream that inflates to gigabytes, in a JPEG 2000 picture far larger than
// its image says. Each is at most a few megabytes on disk, most a few kilobytes.
import { be16, be32, markerSegment } from './bytes.mjs';
import { drawsOfX, formNest, onePagePdf, onePagePdfWithXrefStream } from './one-page-pdfs.mjs';
import { deflateRepeats, repeatsOf } from './repeated-deflate.mjs';

const HELVETICA = '<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>';

/** A stream object whose data is `pieces` (see deflateRepeats), deflated without being held. */
const repeatedStream = (dict, pieces) => ({ dict: `${dict} /Filter /FlateDecode`, data: deflateRepeats(pieces), raw: true });

/** `lines` lines of invisible text a point high, each a thirtieth of a point below the last. */
export function invisibleLinesPdf(lines = 24_000) {
	const contents = repeatedStream('', [{ data: 'BT /F1 1 Tf 3 Tr 10 780 Td\n' }, ...repeatsOf('0 -0.03 Td (xx) Tj\n', lines), { data: 'ET\n' }]);
	return onePagePdf(contents, { resources: '/Font << /F1 5 0 R >>', objects: [HELVETICA] });
}

/** One show-string of `length` letters, invisible. */
export function longStringPdf(length = 8_000_000) {
	const contents = repeatedStream('', [{ data: 'BT /F1 12 Tf 3 Tr 10 400 Td (' }, ...repeatsOf('A', length), { data: ') Tj ET\n' }]);
	return onePagePdf(contents, { resources: '/Font << /F1 5 0 R >>', objects: [HELVETICA] });
}

/** Fills the page with a tiling pattern whose 10 x 10 cell sets the line width `operators` times. */
export function tilingCellPdf(operators = 4_000_000) {
	const cell = repeatedStream('/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>', [
		...repeatsOf('1 w\n', operators),
		{ data: '0 0 5 5 re f\n' }
	]);
	return onePagePdf('/Pattern cs /P scn 0 0 612 792 re f', { resources: '/Pattern << /P 5 0 R >>', objects: [cell] });
}

/** A Type 3 font of one glyph, "A", drawn by the stream object `charProc`, with `resources`. */
const typeThreeFont = (charProc, resources = '') =>
	`<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /a ${charProc} 0 R >> ` +
	`/Encoding << /Type /Encoding /Differences [65 /a] >> /FirstChar 65 /LastChar 65 /Widths [1000] /Resources << ${resources} >> >>`;
const SHOW_GLYPH_ONCE = 'BT /F1 100 Tf 100 400 Td (A) Tj ET';

/** A Type 3 glyph, shown once, whose drawing sets the line width `operators` times. */
export function typeThreeGlyphPdf(operators = 5_000_000) {
	const glyph = repeatedStream('', [{ data: '1000 0 d0\n' }, ...repeatsOf('1 w\n', operators), { data: '0 0 1000 1000 re f\n' }]);
	return onePagePdf(SHOW_GLYPH_ONCE, { resources: '/Font << /F1 5 0 R >>', objects: [typeThreeFont(6), glyph] });
}

/** A Type 3 glyph, shown once, that draws forms nested `depth` deep, ten of each in the one above. */
export function typeThreeFormsPdf(depth = 7) {
	const { objects, top } = formNest(7, depth, 10);
	const glyph = { dict: '', data: Buffer.from(`1000 0 d0\n${drawsOfX(10)}`, 'latin1') };
	return onePagePdf(SHOW_GLYPH_ONCE, {
		resources: '/Font << /F1 5 0 R >>',
		objects: [typeThreeFont(6, `/XObject << /X ${top} 0 R >>`), glyph, ...objects]
	});
}

/** Fills the page with a tiling pattern whose one cell draws forms nested `depth` deep, ten of each in the one above. */
export function patternFormsPdf(depth = 7) {
	const { objects, top } = formNest(6, depth, 10);
	const cell = {
		dict: `/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 612 792] /XStep 612 /YStep 792 /Resources << /XObject << /X ${top} 0 R >> >>`,
		data: Buffer.from(drawsOfX(10), 'latin1')
	};
	return onePagePdf('/Pattern cs /P scn 0 0 612 792 re f', { resources: '/Pattern << /P 5 0 R >>', objects: [cell, ...objects] });
}

/** Paints the page with the shading object `shading` (object 5), whose further objects follow. */
const shadedPage = (shading, ...objects) => onePagePdf('/Sh0 sh', { resources: '/Shading << /Sh0 5 0 R >>', objects: [shading, ...objects] });
/** Grey, coordinates, colours and flags of 8 bits each, over the page. */
const MESH_CODING = '/ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 /Decode [0 612 0 792 0 1]';

/** A free-form triangle mesh (ShadingType 4) of `triangles` triangles, three vertices each. */
export function triangleMeshPdf(triangles = 6_666_667) {
	// Flag 0 for each vertex: every three make a triangle of their own.
	const triangle = Buffer.from([0, 0, 0, 0, 0, 255, 0, 128, 0, 0, 255, 255]);
	return shadedPage(repeatedStream(`/ShadingType 4 ${MESH_CODING}`, repeatsOf(triangle, triangles)));
}

/** A Coons patch mesh (ShadingType 6) of `patches` patches, each the whole page. */
export function patchMeshPdf(patches = 100_000) {
	// Flag 0, the twelve boundary points round the square, the four corners' colours.
	const points = [[0, 0], [0, 85], [0, 170], [0, 255], [85, 255], [170, 255], [255, 255], [255, 170], [255, 85], [255, 0], [170, 0], [85, 0]];
	const patch = Buffer.from([0, ...points.flat(), 0, 85, 170, 255]);
	return shadedPage(repeatedStream(`/ShadingType 6 ${MESH_CODING}`, repeatsOf(patch, patches)));
}

/** An axial shading whose sampled function (FunctionType 0) says it has `samples` samples, of 16 bytes. */
export function sampledFunctionPdf(samples = 100_000_000) {
	const shading = '<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 612 0] /Function 6 0 R /Extend [true true] >>';
	const sampled = { dict: `/FunctionType 0 /Domain [0 1] /Range [0 1] /Size [${samples}] /BitsPerSample 8`, data: Buffer.alloc(16, 0x80), raw: true };
	return shadedPage(shading, sampled);
}

/** A page whose content stream is `bytes` spaces, then a square: 1.5 GB deflate to 1.5 MB. */
export function spacesPdf(bytes = 1.5 * 2 ** 30) {
	return onePagePdf(repeatedStream('', [...repeatsOf(' ', bytes), { data: '\n0 0 10 10 re f\n' }]));
}

/** A page of one line of text whose file's cross-reference stream has `entries` entries. */
export function longXrefStreamPdf(entries = 40_000_000) {
	return onePagePdfWithXrefStream('BT /F1 24 Tf 72 700 Td (A long cross-reference stream) Tj ET', entries, {
		resources: '/Font << /F1 5 0 R >>',
		objects: [HELVETICA]
	});
}

/**
 * A raw JPEG 2000 codestream of one grey component of `width` x `height` in one tile, all mid grey:
 * five levels of the reversible transform, one layer, and each of its six packets empty.
 */
export function emptyJpegTwoThousand(width, height) {
	const siz = markerSegment(0x51, Buffer.concat([be16(0), be32(width), be32(height), be32(0), be32(0), be32(width), be32(height), be32(0), be32(0), be16(1), Buffer.from([7, 1, 1])]));
	// Layer-resolution-component-position order, one layer, no colour transform; five levels,
	// code-blocks of 64 x 64, the 5-3 transform.
	const cod = markerSegment(0x52, Buffer.from([0, 0, 0, 1, 0, 5, 4, 4, 0, 1]));
	// No quantisation, two guard bits, one exponent a sub-band.
	const qcd = markerSegment(0x5c, Buffer.from([0x40, ...Array(16).fill(8 << 3)]));
	const packets = Buffer.alloc(6);
	const tilePart = 12 + 2 + packets.length;
	const sot = markerSegment(0x90, Buffer.concat([be16(0), be32(tilePart), Buffer.from([0, 1])]));
	return Buffer.concat([Buffer.from([0xff, 0x4f]), siz, cod, qcd, sot, Buffer.from([0xff, 0x93]), packets, Buffer.from([0xff, 0xd9])]);
}

/** An image of 1 x 1 pixel, as its dictionary says, whose JPEG 2000 data is of `side` x `side`. */
export function understatedJpegTwoThousandPdf(side = 12_000) {
	return onePagePdf('q 612 0 0 792 0 0 cm /I Do Q', {
		resources: '/XObject << /I 5 0 R >>',
		objects: [{ dict: '/Type /XObject /Subtype /Image /Width 1 /Height 1 /Filter /JPXDecode', data: emptyJpegTwoThousand(side, side), raw: true }]
	});
}
