// The messages of a streaming or batch run: what the back end sends on the channel, and what the
// page and the progress worker say to each other.

import type { SearchResult } from '../results/search-result';

export interface ProgressPayload {
	startedFolders: string[];
	finishedFolders: string[];
	entries: SearchResult[];
	scannedFolders: number;
	totalResults: number;
}

export interface CompletionPayload {
	scannedFolders: number;
	totalResults: number;
	truncated: boolean;
}

/** One message of the back end's channel. */
export type StreamEvent =
	| { event: 'progress'; data: ProgressPayload }
	| { event: 'completed'; data: CompletionPayload };

/** Page → worker. */
export type WorkerRequest =
	| { type: 'configure'; payload: { debounceMs: unknown } }
	| { type: 'reset'; runId: number }
	| { type: 'flush'; runId: number }
	| { type: 'progress'; runId: number; payload: ProgressPayload }
	| { type: 'completed'; runId: number; payload: CompletionPayload };

/** Worker → page. */
export type WorkerReply =
	| { type: 'batched-progress'; runId: number; payload: ProgressPayload }
	| { type: 'completed'; runId: number; payload: CompletionPayload };

/** The part of a worker the page uses; a plain `Worker` fits, and so does a test double. */
export interface ProgressWorkerPort {
	postMessage(message: WorkerRequest): void;
	terminate(): void;
	onmessage: ((event: MessageEvent<WorkerReply>) => void) | null;
	onerror: ((event: Event) => void) | null;
}
