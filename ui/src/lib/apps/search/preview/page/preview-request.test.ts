import { describe, expect, it } from 'vitest';
import { fileNameOf, readPreviewRequest } from './preview-request';

const address = (query: string) => `kelvo://localhost/preview?${query}`;

describe('readPreviewRequest', () => {
	it.each([
		[
			'a path with every character that means something in an address',
			`kind=text&path=${encodeURIComponent('/home/me/a b+c&d=e#f%20?.txt')}&theme=dark`,
			{ kind: 'text', path: '/home/me/a b+c&d=e#f%20?.txt', name: 'a b+c&d=e#f%20?.txt', theme: 'dark' }
		],
		[
			'a path of the other style, in the light theme',
			`kind=pdf&path=${encodeURIComponent('C:\\docs\\report.pdf')}&theme=light`,
			{ kind: 'pdf', path: 'C:\\docs\\report.pdf', name: 'report.pdf', theme: 'light' }
		],
		['no theme, or one not known, as light', 'kind=video&path=%2Fa.webm&theme=purple', { theme: 'light' }]
	])('reads %s', (_case, query, expected) => {
		expect(readPreviewRequest(address(query))).toMatchObject(expected);
	});

	it.each([
		['no kind', 'path=%2Fa.txt'],
		['the unsupported kind', 'kind=unsupported&path=%2Fa.bin'],
		['a kind not known', 'kind=html&path=%2Fa.html'],
		['no path', 'kind=text'],
		['an empty path', 'kind=text&path=']
	])('asks for nothing with %s', (_case, query) => {
		expect(readPreviewRequest(address(query))).toBeNull();
	});

	it('names a file by what follows the last separator of either style', () => {
		expect(['/a/b.txt', 'C:\\x/y\\z.md', 'plain'].map(fileNameOf)).toEqual(['b.txt', 'z.md', 'plain']);
	});
});
