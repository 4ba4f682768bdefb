// The progress worker: merges bursts of a run's progress off the page's thread.

import { createProgressMerger } from './progress-merge';
import type { WorkerReply, WorkerRequest } from './messages';

const scope = self as unknown as {
	postMessage(message: WorkerReply): void;
	onmessage: ((event: MessageEvent<WorkerRequest>) => void) | null;
};

const merger = createProgressMerger((reply) => scope.postMessage(reply));
scope.onmessage = (event) => merger.handle(event.data);
