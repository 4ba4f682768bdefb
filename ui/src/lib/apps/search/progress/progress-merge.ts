// The progress worker's merge rules, kept apart from the worker's message wiring so they can be
// driven directly. Bursts of progress messages are folded into one batch per interval: the page
// then re-renders once per batch, not once per message.

import type {
	CompletionPayload,
	ProgressPayload,
	WorkerReply,
	WorkerRequest
} from './messages';
import type { SearchResult } from '../results/search-result';

export const DEFAULT_DEBOUNCE_MS = 200;
export const MIN_DEBOUNCE_MS = 50;
export const MAX_DEBOUNCE_MS = 2000;

export interface ProgressMerger {
	handle(message: WorkerRequest): void;
	/** The batching interval now in force. */
	readonly debounceMs: number;
}

/** A configured interval: rounded (halves up) and kept within 50 to 2000; null when not a finite number. */
export function clampDebounceMs(value: unknown): number | null {
	const n = Number(value);
	if (!Number.isFinite(n)) return null;
	return Math.min(MAX_DEBOUNCE_MS, Math.max(MIN_DEBOUNCE_MS, Math.floor(n + 0.5)));
}

export function createProgressMerger(post: (reply: WorkerReply) => void): ProgressMerger {
	let debounceMs = DEFAULT_DEBOUNCE_MS;
	let timer: ReturnType<typeof setTimeout> | null = null;
	let adoptedRunId = 0;
	// A folder lives in at most one of the two sets: whichever report came last wins.
	let pendingStartedFolders = new Set<string>();
	let pendingFinishedFolders = new Set<string>();
	let pendingEntries: SearchResult[] = [];
	let latestScanned = 0;
	let latestTotal = 0;

	function cancelTimer(): void {
		if (timer !== null) clearTimeout(timer);
		timer = null;
	}

	function dropPending(): void {
		pendingStartedFolders = new Set();
		pendingFinishedFolders = new Set();
		pendingEntries = [];
		latestScanned = 0;
		latestTotal = 0;
	}

	function postPending(): void {
		// Counts alone are not worth a render; they ride along with the next batch or the completion.
		if (
			pendingStartedFolders.size === 0 &&
			pendingFinishedFolders.size === 0 &&
			pendingEntries.length === 0
		) {
			return;
		}
		const payload: ProgressPayload = {
			startedFolders: [...pendingStartedFolders],
			finishedFolders: [...pendingFinishedFolders],
			entries: pendingEntries,
			scannedFolders: latestScanned,
			totalResults: latestTotal
		};
		dropPending();
		post({ type: 'batched-progress', runId: adoptedRunId, payload });
	}

	function mergeProgress(payload: ProgressPayload): void {
		for (const folder of payload.startedFolders ?? []) {
			if (!folder) continue;
			pendingStartedFolders.add(folder);
			pendingFinishedFolders.delete(folder);
		}
		for (const folder of payload.finishedFolders ?? []) {
			if (!folder) continue;
			pendingFinishedFolders.add(folder);
			pendingStartedFolders.delete(folder);
		}
		const entries = payload.entries ?? [];
		for (const entry of entries) pendingEntries.push(entry);
		latestScanned = payload.scannedFolders;
		latestTotal = payload.totalResults;
		// Not restarted within a burst: a burst goes out one interval after its first message.
		if (timer === null) {
			timer = setTimeout(() => {
				timer = null;
				postPending();
			}, debounceMs);
		}
	}

	function complete(payload: CompletionPayload): void {
		cancelTimer();
		postPending();
		post({ type: 'completed', runId: adoptedRunId, payload });
	}

	return {
		get debounceMs() {
			return debounceMs;
		},
		handle(message) {
			switch (message?.type) {
				case 'configure': {
					const next = clampDebounceMs(message.payload?.debounceMs);
					if (next !== null) debounceMs = next;
					return;
				}
				case 'reset':
					adoptedRunId = message.runId;
					cancelTimer();
					dropPending();
					return;
				case 'flush':
					if (message.runId !== adoptedRunId) return;
					cancelTimer();
					postPending();
					return;
				case 'progress':
					if (message.runId === adoptedRunId) mergeProgress(message.payload);
					return;
				case 'completed':
					if (message.runId === adoptedRunId) complete(message.payload);
					return;
			}
		}
	};
}
