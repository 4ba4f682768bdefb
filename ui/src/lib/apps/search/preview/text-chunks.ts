// A text preview draws its text as a column of boxes that the web view lays out only while they
// are in view: laid out whole, 256 KiB of text holds up the window for a fifth of a second.
//
// Breaking a box into rows takes the web view time that grows far faster than the length of a
// stretch it cannot break (no space in it) once that stretch changes direction or script often:
// one line of "אa" repeated, 16,000 characters long, held the window for over a minute; 4,096 for
// about a second; 1,024 for some 20 ms. So no box holds a stretch without a space longer than
// STRETCH_CHARS, whatever its letters; lines with spaces stay whole up to BOX_CHARS.
//
// Each box starts a new row, so a cut inside a line shows as a row that ends early. Cuts are made
// where the web view breaks the row anyway when they can: after a space, or before a stretch too
// wide for a row. Only a stretch longer than STRETCH_CHARS is cut in the middle.

/** The most characters of one box. */
export const BOX_CHARS = 4096;

/** The longest stretch without a space, tab or line end that one box holds. */
export const STRETCH_CHARS = 1024;

/**
 * About how many characters a row holds: a box not yet laid out is given this many rows for a
 * line of text, so the scroll height is near the truth before it is. Too few characters a row
 * only makes the guess too tall, which brings fewer boxes into view to be laid out at once.
 */
const ROW_CHARS_GUESS = 100;

/** A box of a text preview and the rows it is guessed to take before it is laid out. */
export interface TextChunk {
	text: string;
	rows: number;
}

const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' });

const isBreak = (code: number) => code === 0x20 || code === 0x09 || code === 0x0a;

/** Where the box that starts at `start` may end at the latest: after a line end or a space. */
function boxLimit(characters: Intl.Segments, text: string, start: number): number {
	if (text.length - start <= BOX_CHARS) return text.length;
	const limit = start + BOX_CHARS;
	const lineEnd = text.lastIndexOf('\n', limit - 1);
	if (lineEnd >= start) return lineEnd + 1;
	// Not between a space and a mark that sits on it.
	for (let i = limit - 1; i > start; i -= 1) {
		if (isBreak(text.charCodeAt(i)) && characters.containing(i + 1)!.index === i + 1) return i + 1;
	}
	return limit;
}

/** Where the first stretch without a break that is longer than a box may hold starts, or -1. */
function longStretchStart(text: string, start: number, end: number): number {
	let stretch = start;
	for (let i = start; i < end; i += 1) {
		if (isBreak(text.charCodeAt(i))) stretch = i + 1;
		else if (i - stretch >= STRETCH_CHARS) return stretch;
	}
	return -1;
}

/**
 * The last place between two characters up to `limit` (never inside a surrogate pair or between
 * a letter and its marks) after `start`. A character longer than that (a letter with thousands
 * of marks) is cut between code points.
 */
function characterCut(characters: Intl.Segments, text: string, start: number, limit: number): number {
	const atCharacter = characters.containing(limit)!.index;
	if (atCharacter > start) return atCharacter;
	const splitsPair = /[\ud800-\udbff]/.test(text[limit - 1]) && /[\udc00-\udfff]/.test(text[limit]);
	return splitsPair ? limit - 1 : limit;
}

/** Where the box that starts at `start` ends. */
function boxEnd(characters: Intl.Segments, text: string, start: number): number {
	const limit = boxLimit(characters, text, start);
	const stretch = longStretchStart(text, start, limit);
	if (stretch === -1) return limit;
	// The stretch goes on a row of its own anyway: it starts the next box.
	const beforeStretch = characters.containing(stretch)!.index;
	if (beforeStretch > start) return beforeStretch;
	return characterCut(characters, text, start, start + STRETCH_CHARS);
}

/** Rows that `piece` is guessed to take: each of its lines a row per `ROW_CHARS_GUESS`. */
function guessRows(piece: string): number {
	let rows = 0;
	for (let lineStart = 0; lineStart < piece.length; ) {
		const newline = piece.indexOf('\n', lineStart);
		const lineEnd = newline === -1 ? piece.length : newline;
		rows += Math.max(1, Math.ceil((lineEnd - lineStart) / ROW_CHARS_GUESS));
		lineStart = lineEnd + 1;
	}
	return rows;
}

/**
 * The text cut into boxes that join back to it exactly: at most `BOX_CHARS` characters each,
 * runs of whole lines where they fit, and never a stretch without a break longer than
 * `STRETCH_CHARS`.
 */
export function splitTextChunks(text: string): TextChunk[] {
	const characters = graphemes.segment(text);
	const chunks: TextChunk[] = [];
	for (let start = 0; start < text.length; ) {
		const end = boxEnd(characters, text, start);
		const piece = text.slice(start, end);
		chunks.push({ text: piece, rows: guessRows(piece) });
		start = end;
	}
	return chunks;
}
