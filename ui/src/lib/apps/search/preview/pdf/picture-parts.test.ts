import { describe, expect, it } from 'vitest';
import { PART_SIDE, pictureParts, type Rect } from './picture-parts';

/** The distinct starts and the end of the parts' spans along one axis (0 across, 1 down). */
function edges(rects: Rect[], axis: 0 | 1): number[] {
	const starts = [...new Set(rects.map((rect) => rect[axis]))].sort((a, b) => a - b);
	const last = rects.find((rect) => rect[axis] === starts.at(-1))!;
	return [...starts, last[axis] + last[axis + 2]];
}

describe('pictureParts', () => {
	it.each([
		['40,000 × 512 halved, as the library makes a wide picture smaller', [0, 0, 40_000, 512], [0, 0, 20_000, 256], 3, 1],
		['512 × 40,000 drawn smaller by 1.25', [0, 0, 512, 40_000], [0, 0, 409, 32_000], 1, 3],
		['a piece of a larger picture, to a place away from the corner', [100, 50, 33_000, 20_000], [7, 9, 26_400, 16_000], 3, 2]
	] satisfies [string, Rect, Rect, number, number][])('cuts %s into parts that tile both rectangles', (_, source, target, columns, rows) => {
		const parts = pictureParts(source, target);
		expect(parts).toHaveLength(columns * rows);
		const sources = parts.map((part) => part.source);
		const targets = parts.map((part) => part.target);
		for (const axis of [0, 1] as const) {
			const [sourceEdges, targetEdges] = [edges(sources, axis), edges(targets, axis)];
			expect(sourceEdges[0]).toBe(source[axis]);
			expect(sourceEdges.at(-1)).toBeCloseTo(source[axis] + source[axis + 2], 6);
			expect(targetEdges).toEqual(targetEdges.map(Math.round));
			expect(targetEdges[0]).toBe(target[axis]);
			expect(targetEdges.at(-1)).toBe(target[axis] + target[axis + 2]);
			// Each part keeps the drawing's scale, so the picture lands where it would drawn whole.
			const scale = source[axis + 2] / target[axis + 2];
			sourceEdges.forEach((edge, i) => expect(edge - source[axis]).toBeCloseTo((targetEdges[i] - target[axis]) * scale, 6));
		}
		for (const [, , width, height] of sources) expect(Math.max(width, height)).toBeLessThanOrEqual(PART_SIDE + 2);
	});

	it('leaves a picture no larger than a part whole', () => {
		expect(pictureParts([0, 0, PART_SIDE, 300], [10, 20, 800, 15])).toEqual([{ source: [0, 0, PART_SIDE, 300], target: [10, 20, 800, 15] }]);
	});
});
