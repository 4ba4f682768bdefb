// Starting the progress worker and the page's side of its messages.

import { applyCompleted, applyStreamingProgress } from './apply-progress';
import type { ProgressWorkerPort, WorkerReply } from './messages';
import type { SearchRuntime, SearchState } from '../controller/search-state';

export const PROGRESS_DEBOUNCE_MS = 50;

/** The module worker, or null where the page cannot start one (runs then apply progress at once). */
export function startProgressWorker(): ProgressWorkerPort | null {
	if (typeof Worker === 'undefined') return null;
	try {
		return new Worker(new URL('./search-stream.worker.ts', import.meta.url), {
			type: 'module',
			name: 'search-stream.worker'
		}) as unknown as ProgressWorkerPort;
	} catch (error) {
		console.error('Progress worker failed to start:', error);
		return null;
	}
}

/** Applies what the worker hands back, for the current run only. */
export function handleWorkerReply(state: SearchState, runtime: SearchRuntime, reply: WorkerReply): void {
	if (reply.runId !== state.activeRunId) return;
	if (reply.type === 'batched-progress') {
		applyStreamingProgress(state, runtime, reply.payload, state.activeRunMode === 'streaming');
	} else {
		applyCompleted(state, runtime, reply.runId, reply.payload);
	}
}

/**
 * Starts the worker, configures it and installs the page's handler. A worker whose script fails to
 * load would swallow every run's messages and leave its completion wait pending for ever, so on an
 * error the page drops it: later runs apply progress at once, and the waits pending now are settled.
 */
export function connectProgressWorker(
	state: SearchState,
	runtime: SearchRuntime,
	start: () => ProgressWorkerPort | null = startProgressWorker
): ProgressWorkerPort | null {
	const worker = start();
	runtime.streamWorkerRef.current = worker;
	if (!worker) return null;
	worker.onmessage = (event) => handleWorkerReply(state, runtime, event.data);
	worker.onerror = (event) => {
		if (runtime.streamWorkerRef.current !== worker) return;
		console.error('Progress worker failed:', event);
		worker.terminate();
		runtime.streamWorkerRef.current = null;
		for (const settle of runtime.streamCompletionResolvers.values()) settle();
		runtime.streamCompletionResolvers.clear();
	};
	worker.postMessage({ type: 'configure', payload: { debounceMs: PROGRESS_DEBOUNCE_MS } });
	return worker;
}
