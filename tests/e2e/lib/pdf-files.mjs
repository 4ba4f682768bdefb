// Small PDF files made for the tests: a page of text per entry, in a standard font, and what a
// file may add: a script run at opening, or a hole of empty bytes that makes it gigabytes long,
// either inside a stream (as a big image would be) or as a run of white space between objects.
import { closeSync, openSync, writeSync } from 'node:fs';

function pdfString(text) {
	return `(${text.replace(/[\\()]/g, (c) => `\\${c}`)})`;
}

/**
 * The file as pieces to write at their offsets: the objects, then `hole` empty bytes (inside an
 * unreferenced stream object when `holeInStream`, else between the objects and the
 * cross-reference table, where a parser takes them for white space), then the table.
 */
function pdfPieces(pageTexts, { openActionScript, hole = 0, holeInStream = false, japanese = false } = {}) {
	const objects = [];
	const add = (body) => objects.push(body) && objects.length;
	const catalog = add(null);
	const pages = add(null);
	const font = japanese ? addJapaneseFont(add) : add('<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>');
	const kids = pageTexts.map((text) => {
		const shown = japanese ? `<${Buffer.from(text, 'utf16le').swap16().toString('hex')}>` : pdfString(text);
		const content = `BT /F1 36 Tf 72 680 Td ${shown} Tj ET`;
		const stream = add(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
		return add(
			`<< /Type /Page /Parent ${pages} 0 R /MediaBox [0 0 612 792] ` +
				`/Resources << /Font << /F1 ${font} 0 R >> >> /Contents ${stream} 0 R >>`
		);
	});
	const action = openActionScript ? add(`<< /S /JavaScript /JS ${pdfString(openActionScript)} >>`) : null;
	objects[catalog - 1] = `<< /Type /Catalog /Pages ${pages} 0 R${action ? ` /OpenAction ${action} 0 R` : ''} >>`;
	objects[pages - 1] = `<< /Type /Pages /Kids [${kids.map((k) => `${k} 0 R`).join(' ')}] /Count ${kids.length} >>`;

	let head = '%PDF-1.4\n';
	const offsets = objects.map((body, index) => {
		const at = head.length;
		head += `${index + 1} 0 obj\n${body}\nendobj\n`;
		return at;
	});
	let afterHole = '';
	if (holeInStream) {
		offsets.push(head.length);
		head += `${offsets.length} 0 obj\n<< /Length ${hole} >>\nstream\n`;
		afterHole = '\nendstream\nendobj\n';
	}
	const xrefAt = head.length + hole + afterHole.length;
	const tail =
		afterHole +
		`xref\n0 ${offsets.length + 1}\n0000000000 65535 f \n` +
		offsets.map((at) => `${String(at).padStart(10, '0')} 00000 n \n`).join('') +
		`trailer\n<< /Size ${offsets.length + 1} /Root ${catalog} 0 R >>\nstartxref\n${xrefAt}\n%%EOF\n`;
	return { head: Buffer.from(head, 'latin1'), tail: Buffer.from(tail, 'latin1'), tailAt: head.length + hole };
}

/**
 * A font the file names but does not hold, whose text is UCS-2 read through a predefined
 * character map: a reader draws it only with the standard Japanese character maps at hand.
 */
function addJapaneseFont(add) {
	const descriptor = add(
		'<< /Type /FontDescriptor /FontName /KozMinPr6N-Regular /Flags 4 /FontBBox [0 -120 1000 880] ' +
			'/ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 >>'
	);
	const cidFont = add(
		'<< /Type /Font /Subtype /CIDFontType0 /BaseFont /KozMinPr6N-Regular ' +
			`/CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) /Supplement 6 >> /FontDescriptor ${descriptor} 0 R >>`
	);
	return add(
		'<< /Type /Font /Subtype /Type0 /BaseFont /KozMinPr6N-Regular /Encoding /UniJIS-UCS2-H ' +
			`/DescendantFonts [${cidFont} 0 R] >>`
	);
}

/**
 * A PDF of one page per text; `openActionScript` is document JavaScript run at opening, and
 * `japanese` writes the texts in a Japanese font the file does not hold.
 */
export function makePdf(pageTexts, options = {}) {
	const { head, tail } = pdfPieces(pageTexts, options);
	return Buffer.concat([head, tail]);
}

/**
 * Writes a PDF about `size` bytes long, nearly all of it a hole that takes no disk space:
 * inside a stream, or as white space between its objects (`holeInStream` false).
 */
export function writeHugePdf(path, pageTexts, size, { holeInStream = true } = {}) {
	const { head, tail, tailAt } = pdfPieces(pageTexts, { hole: size, holeInStream });
	const fd = openSync(path, 'w');
	try {
		writeSync(fd, head, 0, head.length, 0);
		writeSync(fd, tail, 0, tail.length, tailAt);
	} finally {
		closeSync(fd);
	}
}
