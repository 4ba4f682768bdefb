// Carries a streaming or batch run's messages from the back end's channel to the state: messages
// of any run but the current one are dropped, the rest pass through the progress worker (or are
// applied at once when there is none), and the run's invocation waits for its completion.

import { createChannel, invoke, type BridgeChannel } from '$lib/shell/bridge';
import type { RunContext } from '../controller/search-state';
import type { SearchResult } from '../results/search-result';
import type { CompletionPayload, ProgressPayload, StreamEvent } from './messages';

/** With a worker, a promise settled when the run's completion has been applied; without one, nothing. */
export function waitForRunCompletion(context: RunContext, runId: number): Promise<void> | null {
	if (!context.getStreamWorker()) return null;
	return new Promise<void>((resolve) => context.streamCompletionResolvers.set(runId, resolve));
}

/** Ends the wait for a run's completion, if anything still waits for it. */
export function settleRunCompletion(resolvers: Map<number, () => void>, runId: number): void {
	const settle = resolvers.get(runId);
	if (!settle) return;
	resolvers.delete(runId);
	settle();
}

export function resetProgressWorker(context: RunContext, runId: number): void {
	context.getStreamWorker()?.postMessage({ type: 'reset', runId });
}

export function forwardProgress(
	context: RunContext,
	runId: number,
	payload: ProgressPayload,
	streaming: boolean
): void {
	const worker = context.getStreamWorker();
	if (worker) worker.postMessage({ type: 'progress', runId, payload });
	else context.applyStreamingProgress(payload, streaming);
}

export function forwardCompleted(context: RunContext, runId: number, payload: CompletionPayload): void {
	const worker = context.getStreamWorker();
	if (worker) worker.postMessage({ type: 'completed', runId, payload });
	else context.applyCompleted(payload);
}

export function createProgressChannel(
	context: RunContext,
	runId: number,
	streaming: boolean
): BridgeChannel<StreamEvent> {
	return createChannel<StreamEvent>((message) => {
		if (runId !== context.getActiveRunId()) return;
		if (message?.event === 'progress') {
			// Batch mode gets its matches once, in the command's answer.
			const payload = streaming ? message.data : { ...message.data, entries: [] };
			forwardProgress(context, runId, payload, streaming);
		} else if (message?.event === 'completed') {
			forwardCompleted(context, runId, message.data);
		}
	});
}

async function invokeWithProgress<T>(
	command: 'search_streaming' | 'search_with_progress',
	targets: readonly string[],
	query: unknown,
	runId: number,
	context: RunContext
): Promise<T> {
	// Registered before anything is sent, so even an immediate completion finds it.
	const completion = waitForRunCompletion(context, runId);
	resetProgressWorker(context, runId);
	const onEvent = createProgressChannel(context, runId, command === 'search_streaming');
	let answer: T;
	try {
		answer = await invoke<T>(command, {
			query,
			roots: targets,
			limit: context.maxResults,
			runId,
			onEvent
		});
	} catch (error) {
		// A failed command sends no "completed": nothing would ever settle the wait.
		context.streamCompletionResolvers.delete(runId);
		throw error;
	}
	if (completion) await completion;
	return answer;
}

/** `search_streaming`: resolves once the command has answered and its completion has been applied. */
export async function invokeStreamingSearch(
	targets: readonly string[],
	query: unknown,
	runId: number,
	context: RunContext
): Promise<void> {
	await invokeWithProgress<null>('search_streaming', targets, query, runId, context);
}

/** `search_with_progress`: resolves with the matches, after the completion has been applied. */
export function invokeBatchSearch(
	targets: readonly string[],
	query: unknown,
	runId: number,
	context: RunContext
): Promise<SearchResult[]> {
	return invokeWithProgress<SearchResult[]>('search_with_progress', targets, query, runId, context);
}
