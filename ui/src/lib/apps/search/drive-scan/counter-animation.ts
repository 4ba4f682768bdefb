// A number shown moving smoothly to its new value, one animation frame at a time.

export interface FrameClock {
	/** Milliseconds on the same clock as the frame times. */
	now(): number;
	requestFrame(callback: (time: number) => void): number;
	cancelFrame(handle: number): void;
}

export const browserFrameClock: FrameClock = {
	now: () => performance.now(),
	requestFrame: (callback) =>
		typeof requestAnimationFrame === 'function'
			? requestAnimationFrame(callback)
			: (setTimeout(() => callback(performance.now()), 16) as unknown as number),
	cancelFrame: (handle) =>
		typeof cancelAnimationFrame === 'function' ? cancelAnimationFrame(handle) : clearTimeout(handle)
};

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
