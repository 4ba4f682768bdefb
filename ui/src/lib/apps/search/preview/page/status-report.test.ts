import { describe, expect, it, vi } from 'vitest';
import { createStatusReport, handOverTab, pageStatus } from './status-report';

describe('the status line', () => {
	it('is the reader’s page of the count, or nothing while no page shows', () => {
		expect([pageStatus({ page: 3, count: 12 }), pageStatus(null)]).toEqual(['Page 3 of 12', '']);
	});

	it('is posted to the shell as JSON, once per change', () => {
		const postMessage = vi.fn();
		const report = createStatusReport(() => ({ postMessage }));
		for (const text of ['Page 1 of 2', 'Page 1 of 2', 'Page 2 of 2', '', '']) report(text);
		expect(postMessage.mock.calls.map(([message]) => JSON.parse(message))).toEqual([
			{ status: 'Page 1 of 2' },
			{ status: 'Page 2 of 2' },
			{ status: '' }
		]);
	});

	it('is kept back without a handler, and posted once one is there', () => {
		let handler: { postMessage: (message: string) => void } | undefined;
		const report = createStatusReport(() => handler);
		report('Page 1 of 2');
		handler = { postMessage: vi.fn() };
		report('Page 1 of 2');
		expect(handler.postMessage).toHaveBeenCalledWith('{"status":"Page 1 of 2"}');
	});

	it('finds no handler outside the preview’s view', () => {
		expect(() => createStatusReport()('Page 1 of 1')).not.toThrow();
	});

	it('hands the keyboard back past the page’s first or last control, and keeps it between them', () => {
		document.body.innerHTML = '<button id="first">1</button><button id="last">2</button>';
		// The page lays nothing out here: every control counts as shown.
		vi.spyOn(HTMLElement.prototype, 'getClientRects').mockReturnValue([{}] as unknown as DOMRectList);
		const postMessage = vi.fn();
		const press = (id: string, shiftKey: boolean) => {
			document.getElementById(id)?.focus();
			const event = new KeyboardEvent('keydown', { key: 'Tab', shiftKey, cancelable: true });
			handOverTab(event, document.body, () => ({ postMessage }));
			return event.defaultPrevented;
		};
		expect([press('last', false), press('first', true), press('first', false), press('last', true)]).toEqual([
			true,
			true,
			false,
			false
		]);
		expect(postMessage.mock.calls.map(([message]) => JSON.parse(message))).toEqual([{ focus: 'next' }, { focus: 'previous' }]);
		document.body.innerHTML = '';
		vi.restoreAllMocks();
	});
});
