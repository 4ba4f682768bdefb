import { describe, expect, it } from 'vitest';
import { rectOf } from './preview-placeholder';

const placed = (left: number, top: number, right: number, bottom: number) =>
	({ getBoundingClientRect: () => ({ left, top, right, bottom }) }) as Element;

describe('the preview view’s rectangle', () => {
	it('has its edges on whole pixels, the far ones where the element’s are', () => {
		expect(rectOf(placed(100.4, 80.6, 700.6, 500.4))).toEqual({ x: 100, y: 81, width: 601, height: 419 });
		expect(rectOf(placed(16, 72, 816, 672))).toEqual({ x: 16, y: 72, width: 800, height: 600 });
	});
});
