import { describe, expect, it } from 'vitest';
import { pageInView } from './pdf-layout';

/** A list of pages 100 px high each. */
const indexAt = (offset: number) => Math.floor(offset / 100);

describe('the page in view', () => {
	it.each([
		['at the start', { offset: 0, viewport: 150, size: 1000 }, 1],
		['across the middle of the view', { offset: 260, viewport: 150, size: 1000 }, 4],
		['at the end, where the last page never reaches the middle', { offset: 850, viewport: 150, size: 1000 }, 10]
	])('%s', (_, scroll, page) => {
		expect(pageInView(scroll, indexAt, 10, 576)).toEqual({ page, count: 576 });
	});
});
