// The run timer: the elapsed time of the run in progress, refreshed every 100 ms, and the
// duration of the last run once it ends or is stopped.

import type { RunTimer, SearchState } from './search-state';

const TICK_MS = 100;

type TimerState = Pick<SearchState, 'searchStartedAtMs' | 'searchElapsedMs' | 'lastSearchDurationMs'>;

export function createRunTimer(state: TimerState, now: () => number = Date.now): RunTimer {
	let interval: ReturnType<typeof setInterval> | null = null;

	const timer: RunTimer = {
		start() {
			timer.clear();
			state.searchStartedAtMs = now();
			state.searchElapsedMs = 0;
			state.lastSearchDurationMs = null;
			interval = setInterval(() => {
				if (state.searchStartedAtMs !== null) state.searchElapsedMs = now() - state.searchStartedAtMs;
			}, TICK_MS);
		},
		stop() {
			if (state.searchStartedAtMs !== null) {
				state.searchElapsedMs = now() - state.searchStartedAtMs;
				state.lastSearchDurationMs = state.searchElapsedMs;
			}
			state.searchStartedAtMs = null;
			timer.clear();
		},
		clear() {
			if (interval !== null) clearInterval(interval);
			interval = null;
		}
	};
	return timer;
}
