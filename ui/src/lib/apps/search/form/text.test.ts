import { describe, expect, it } from 'vitest';
import { dedupeTrimmed, normalizeExtension, parseExtensionTokens, splitLines, splitTokens, trimWhiteSpace } from './text';

describe('text helpers', () => {
	it('trims exactly the White_Space characters', () => {
		expect(trimWhiteSpace('\u0085\u3000\t a b\u00a0\u2029')).toBe('a b');
		expect(trimWhiteSpace('\ufeffa\u200b')).toBe('\ufeffa\u200b');
	});

	it('splits tokens at runs of line breaks, commas and semicolons', () => {
		expect(splitTokens(' a ,;\r\n b;;a\n\n , ')).toEqual(['a', 'b', 'a']);
		expect(splitTokens(' , ')).toEqual([]);
	});

	it.each([
		[' PDF ', '.pdf'],
		['.Tar.GZ', '.tar.gz'],
		['*.txt', '.*.txt'],
		['  ', '']
	])('normalizes the extension %j to %j', (text, expected) => {
		expect(normalizeExtension(text)).toBe(expected);
	});

	it('parses extensions once each in order of first appearance', () => {
		expect(parseExtensionTokens('.PDF;docx,, pdf\n.Docx ; . ')).toEqual(['.pdf', '.docx', '.']);
	});

	it('splits lines at line feeds only', () => {
		expect(splitLines('/a\r\n\n  /b, /c \n')).toEqual(['/a', '/b, /c']);
	});

	it('dedupes trimmed texts case-sensitively', () => {
		expect(dedupeTrimmed([' /a', '/a ', '/A', '', '  ', '/b'])).toEqual(['/a', '/A', '/b']);
	});
});
