import { beforeEach, describe, expect, it, vi } from 'vitest';
import { createShowStartupWindowOnce } from './startup-window';

let frames: Array<() => void>;

function runFrame() {
	const pending = frames;
	frames = [];
	pending.forEach((callback) => callback());
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

function setVisibility(state: DocumentVisibilityState) {
	vi.spyOn(document, 'visibilityState', 'get').mockReturnValue(state);
}

beforeEach(() => {
	frames = [];
	vi.stubGlobal('requestAnimationFrame', (callback: () => void) => {
		frames.push(callback);
		return frames.length;
	});
	setVisibility('visible');
});

describe('showStartupWindowOnce', () => {
	it('shows a visible document after two animation frames, and only once', async () => {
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

	it('shows a hidden document without waiting for frames, which never come to it', async () => {
		setVisibility('hidden');
		const show = vi.fn(async () => null);
		await createShowStartupWindowOnce(show)();
		expect(frames).toHaveLength(0);
		expect(show).toHaveBeenCalledTimes(1);
	});

	it('writes a failure to show to the console', async () => {
		setVisibility('hidden');
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		await createShowStartupWindowOnce(() => Promise.reject('window is gone'))();
		expect(error).toHaveBeenCalledWith('Failed to show startup window:', 'window is gone');
	});
});
