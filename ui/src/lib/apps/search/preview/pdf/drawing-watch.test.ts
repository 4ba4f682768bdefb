import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DrawingWatch } from './drawing-watch';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the watch on slow pages', () => {
	it('blames the page that began first once it has taken too long, then the next by its own start', () => {
		const slow = vi.fn();
		const watch = new DrawingWatch(1000, slow);
		watch.begin(3);
		vi.advanceTimersByTime(400);
		watch.begin(4);
		vi.advanceTimersByTime(599);
		expect(slow).not.toHaveBeenCalled();
		vi.advanceTimersByTime(1);
		expect(slow).toHaveBeenCalledExactlyOnceWith(3);
		vi.advanceTimersByTime(400);
		expect(slow).toHaveBeenLastCalledWith(4);
	});

	it('forgets a page once it is drawn, and every page when cleared', () => {
		const slow = vi.fn();
		const watch = new DrawingWatch(1000, slow);
		const done = watch.begin(1);
		watch.begin(2);
		done();
		watch.clear();
		vi.advanceTimersByTime(5000);
		expect(slow).not.toHaveBeenCalled();
	});
});
