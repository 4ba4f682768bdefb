import { describe, expect, it, vi } from 'vitest';
import { PageCostWatch, type PageBudget } from './page-costs';

const budget: PageBudget = { operations: 10, forms: 2, pathValues: 20, largestPath: 12, imagePixels: 100, textItems: 5 };

const drawingRequest = (streamId: number, pageIndex: number) => ({
	sourceName: 'd0',
	targetName: 'd0_worker',
	action: 'GetOperatorList',
	streamId,
	data: { pageIndex, pageProxyId: pageIndex + 100 }
});
const textRequest = (streamId: number, pageIndex: number) => ({ ...drawingRequest(streamId, pageIndex), action: 'GetTextContent' });
const chunk = (streamId: number, content: object) => ({ sourceName: 'd0_worker', targetName: 'd0', stream: 4, streamId, chunk: content });
const drawing = (streamId: number, ...ops: [number, unknown][]) =>
	chunk(streamId, { fnArray: ops.map(([fn]) => fn), argsArray: ops.map(([, args]) => args), lastChunk: false });
const path = (values: number): [number, unknown] => [91, [22, [new Float32Array(values)], new Float32Array(4)]];
const form: [number, unknown] = [74, [[1, 0, 0, 1, 0, 0], null]];
const save: [number, unknown] = [10, null];
const image = (pageIndex: number, width: number, height: number) => ({
	sourceName: 'd0_worker',
	targetName: 'd0',
	action: 'obj',
	data: ['img_p0_1', pageIndex + 100, 'Image', { width, height }]
});

function watching(...requests: object[]) {
	const overruns = vi.fn();
	const watch = new PageCostWatch(budget, overruns);
	for (const request of requests) watch.request(request);
	return { watch, overruns };
}

describe('what one page may cost', () => {
	it.each([
		['operations', [drawing(1, ...Array(6).fill(save)), drawing(1, ...Array(5).fill(save))]],
		['forms', [drawing(1, form, form, form)]],
		['largestPath', [drawing(1, path(13))]],
		['pathValues', [drawing(1, path(12)), drawing(1, path(9))]],
		['textItems', [chunk(2, { items: [1, 2, 3] }), chunk(2, { items: [4, 5, 6] })]],
		['imagePixels', [image(0, 10, 6), image(0, 10, 5)]]
	])('a page over its %s is reported once, and nothing more of it goes to the page', (overrun, replies) => {
		const { watch, overruns } = watching(drawingRequest(1, 0), textRequest(2, 0));
		const passed = replies.map((reply) => watch.reply(reply));
		expect(passed).toEqual([...Array(replies.length - 1).fill(true), false]);
		expect(overruns).toHaveBeenCalledExactlyOnceWith(0, overrun);
		expect(watch.reply(drawing(1, save))).toBe(false);
		expect(watch.reply(image(0, 1, 1))).toBe(false);
	});

	it('counts each answer of its own: a page drawn again, another page and the library\'s other messages pass', () => {
		const { watch, overruns } = watching(drawingRequest(1, 0), drawingRequest(3, 1));
		expect(watch.reply(drawing(1, ...Array(10).fill(save)))).toBe(true);
		watch.request(drawingRequest(5, 0));
		expect(watch.reply(drawing(5, ...Array(10).fill(save)))).toBe(true);
		expect(watch.reply(drawing(3, ...Array(10).fill(save)))).toBe(true);
		expect(watch.reply(chunk(9, { fnArray: Array(50).fill(10), argsArray: [] }))).toBe(true);
		expect(watch.reply({ sourceName: 'd0_worker', targetName: 'd0', callback: 1, callbackId: 4, data: {} })).toBe(true);
		expect(overruns).not.toHaveBeenCalled();
	});
});
