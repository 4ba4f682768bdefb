// A number shown moving smoothly to its new value, one animation frame at a time.

export interface FrameClock {
	/** Milliseconds on the same clock as the frame times. */
	now(): number;
	requestFrame(callback: (time: number) => void): number;
	cancelFrame(handle: number): void;
}

function requestBrowserFrame(callback: (time: number) => void): void {
	if (typeof requestAnimationFrame === 'function') requestAnimationFrame(callback);
	else setTimeout(() => callback(performance.now()), 16);
}

/**
 * The browser's frames, with every callback asked for one frame run from a single animation-frame
 * callback. A run may count folders on tens of thousands of drive keys (on POSIX every target
 * folder is one), each with its own animation; the page updates what it shows after each
 * animation-frame callback, so one callback per animation would redraw the counters once per key
 * in every frame.
 */
export function createBrowserFrameClock(): FrameClock {
	let pending = new Map<number, (time: number) => void>();
	let frameRequested = false;
	let nextHandle = 1;
	const runFrame = (time: number) => {
		frameRequested = false;
		const due = pending;
		pending = new Map();
		for (const callback of due.values()) callback(time);
	};
	return {
		now: () => performance.now(),
		requestFrame(callback) {
			if (!frameRequested) {
				frameRequested = true;
				requestBrowserFrame(runFrame);
			}
			const handle = nextHandle++;
			pending.set(handle, callback);
			return handle;
		},
		cancelFrame(handle) {
			pending.delete(handle);
		}
	};
}

export const browserFrameClock: FrameClock = createBrowserFrameClock();

const MIN_DURATION_MS = 80;

/** Eases out over the duration (at least 80 ms); the returned function stops it where it stands. */
export function animateCounter(
	from: number,
	to: number,
	setter: (value: number) => void,
	duration = 220,
	clock: FrameClock = browserFrameClock
): () => void {
	if (from === to) {
		setter(to);
		return () => {};
	}
	const start = Number.isFinite(from) ? from : 0;
	const end = Number.isFinite(to) ? to : 0;
	const span = end - start;
	const length = Math.max(MIN_DURATION_MS, duration);
	const t0 = clock.now();
	let handle: number | null = null;

	const step = (time: number) => {
		// A frame's time is when the frame began, which can precede t0: clamp so the value never
		// steps back past its start.
		const progress = Math.min(1, Math.max(0, (time - t0) / length));
		const eased = 1 - (1 - progress) ** 3;
		setter(Math.round(start + span * eased));
		if (progress < 1) {
			handle = clock.requestFrame(step);
		} else {
			handle = null;
			setter(end);
		}
	};
	handle = clock.requestFrame(step);

	return () => {
		if (handle !== null) clock.cancelFrame(handle);
		handle = null;
	};
}
