import type { FrameClock } from './counter-animation';

/** A frame clock for tests: frames run only when `frame(time)` is called. */
export class FakeFrameClock implements FrameClock {
	time = 0;
	private nextHandle = 1;
	private readonly pending = new Map<number, (time: number) => void>();

	now() {
		return this.time;
	}

	requestFrame(callback: (time: number) => void) {
		const handle = this.nextHandle++;
		this.pending.set(handle, callback);
		return handle;
	}

	cancelFrame(handle: number) {
		this.pending.delete(handle);
	}

	get pendingFrames() {
		return this.pending.size;
	}

	/** Runs the frames requested so far at `time`. */
	frame(time: number) {
		this.time = time;
		const due = [...this.pending.values()];
		this.pending.clear();
		for (const callback of due) callback(time);
	}
}
