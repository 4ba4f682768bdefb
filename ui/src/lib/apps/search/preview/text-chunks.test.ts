import { describe, expect, it } from 'vitest';
import { BOX_CHARS, splitTextChunks, STRETCH_CHARS } from './text-chunks';

/** Every place between two user-perceived characters of `text`, and both its ends. */
function characterBoundaries(text: string): Set<number> {
	const segments = new Intl.Segmenter(undefined, { granularity: 'grapheme' }).segment(text);
	return new Set([...[...segments].map((segment) => segment.index), text.length]);
}

/** The boxes' texts, checked to join back to `text`. */
function boxesOf(text: string): string[] {
	const boxes = splitTextChunks(text).map((chunk) => chunk.text);
	expect(boxes.join('')).toBe(text);
	return boxes;
}

/** The longest stretch of `box` without a space, tab or line end. */
const longestStretch = (box: string) => Math.max(...box.split(/[ \t\n]/).map((stretch) => stretch.length));

const words = (count: number) => 'lorem ipsum dolor sit amet '.repeat(count);

describe('splitTextChunks', () => {
	it.each([
		['nothing', '', []],
		['a few lines', 'a\nb\n', ['a\nb\n']],
		['a line no longer than a box', words(150), [words(150)]],
		[
			'a long stretch after a few words, which starts a box of its own',
			`intro words ${'Q'.repeat(2500)} outro\n`,
			['intro words ', 'Q'.repeat(STRETCH_CHARS), 'Q'.repeat(STRETCH_CHARS), `${'Q'.repeat(452)} outro\n`]
		],
		['a stretch as long as a box may hold', `${'Q'.repeat(STRETCH_CHARS)} and more`, [`${'Q'.repeat(STRETCH_CHARS)} and more`]]
	])('cuts %s', (_name, text, expected) => {
		expect(boxesOf(text)).toEqual(expected);
	});

	it('keeps runs of whole lines together, a box at most long', () => {
		const line = `${'x'.repeat(99)}\n`;
		const boxes = boxesOf(line.repeat(100));
		expect(boxes.map((box) => box.length)).toEqual([4000, 4000, 2000]);
	});

	it('cuts a line longer than a box after a space', () => {
		const text = `first\n${words(500)}\nlast\n`;
		const boxes = boxesOf(text);
		expect(boxes[0]).toBe('first\n');
		const inLine = boxes.slice(1, -1);
		expect(inLine.length).toBeGreaterThan(2);
		for (const box of inLine) {
			expect(box.length).toBeLessThanOrEqual(BOX_CHARS);
			expect(box.length).toBeGreaterThan(BOX_CHARS - 30);
			expect(box.endsWith(' ')).toBe(true);
		}
	});

	it.each([
		['letters of both directions in turn', '\u05d0a'.repeat(3000)],
		['the same with embeddings', '\u202b\u05d0\u202aa\u202c\u202c'.repeat(1000)],
		['characters of two code units', `a${'😀'.repeat(3000)}`],
		['letters with marks', 'e\u0301\u0323'.repeat(2000)],
		['flags', `a${'🇩🇪🇫🇷'.repeat(1000)}`],
		['joined emoji', '👩🏽‍👩🏽‍👧🏽'.repeat(500)],
		['a mark on the space before it', `${words(20)} \u0301${'y'.repeat(3000)}`]
	])('cuts a stretch of %s only between characters', (_name, text) => {
		const boxes = boxesOf(text);
		expect(boxes.length).toBeGreaterThan(1);
		for (const box of boxes) expect(longestStretch(box)).toBeLessThanOrEqual(STRETCH_CHARS);
		const boundaries = characterBoundaries(text);
		let at = 0;
		for (const box of boxes) {
			expect(boundaries.has(at), `cut at ${at}`).toBe(true);
			at += box.length;
		}
	});

	it('cuts a character longer than a box may hold between its code points', () => {
		const text = `a${'\u{E0100}'.repeat(2000)}`;
		for (const box of boxesOf(text)) {
			expect(box.length).toBeLessThanOrEqual(STRETCH_CHARS);
			expect(box).not.toMatch(/^[\udc00-\udfff]|[\ud800-\udbff]$/);
		}
	});

	it('guesses a row per hundred characters of a line before a box is laid out', () => {
		expect(splitTextChunks(`${'x'.repeat(250)}\n\n${'y'.repeat(20)}`)).toEqual([
			{ text: `${'x'.repeat(250)}\n\n${'y'.repeat(20)}`, rows: 5 }
		]);
	});
});
