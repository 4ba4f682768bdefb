import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createShowStartupWindowOnce } from './startup-window';

let frames: Array<() => void>;

function runFrame() {
	const pending = frames;
	frames = [];
	pending.forEach((callback) => callback());
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
	frames = [];
	vi.stubGlobal('requestAnimationFrame', (callback: () => void) => {
		frames.push(callback);
		return frames.length;
	});
});

describe('showStartupWindowOnce', () => {
	it('shows the window after two animation frames, and only once', async () => {
		const show = vi.fn(async () => null);
		const showOnce = createShowStartupWindowOnce(show);

		const first = showOnce();
		void showOnce();
		await settle();
		runFrame();
		await settle();
		expect(show).not.toHaveBeenCalled();
		runFrame();
		await first;
		expect(show).toHaveBeenCalledTimes(1);

		await showOnce();
		await settle();
		expect(frames).toHaveLength(0);
		expect(show).toHaveBeenCalledTimes(1);
	});

	it('writes a failure to show to the console', async () => {
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		const showOnce = createShowStartupWindowOnce(() => Promise.reject('window is gone'));
		const done = showOnce();
		await settle();
		runFrame();
		await settle();
		runFrame();
		await done;
		expect(error).toHaveBeenCalledWith('Failed to show startup window:', 'window is gone');
	});
});
