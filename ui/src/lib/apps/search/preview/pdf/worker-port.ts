// The PDF library talks to its parsing worker through a port. A closed preview must end that
// worker at once, even one stuck deep in a file, but the library frees what the page holds of a
// document (its fonts in `document.fonts`, its images, its filters) only once the worker has
// answered its goodbye, which an ended worker never does. This port stands between the two: once
// ended, it terminates the worker and answers in its place, the goodbye with success and every
// other request with an abort, so the library's own clean-up runs in full and waits for nothing.
import { asLibraryMessage, messageKey, type LibraryMessage } from './library-messages';

/** The library's request to end a document, and the kinds of answer to a request. */
const GOODBYE = 'Terminate';
const ANSWER_DATA = 1;
const ANSWER_ERROR = 2;

/** The part of a worker the port needs: what a real `Worker` offers. */
export interface WorkerLike {
	postMessage(message: unknown, transfer: Transferable[]): void;
	addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
	terminate(): void;
}

/** One of the library's messages, which name their target, or null for one of our own. */
function asPortMessage(data: unknown): LibraryMessage | null {
	const message = asLibraryMessage(data);
	return message && 'targetName' in message ? message : null;
}

export class EndablePort extends EventTarget {
	readonly #worker: WorkerLike;
	/** Requests sent and not yet answered, by sender and number. */
	readonly #waiting = new Map<string, LibraryMessage>();
	#ended = false;

	/** `onOwnMessage` hears what the worker sends that is not the library's (it names no target). */
	constructor(worker: WorkerLike, onOwnMessage: (data: unknown) => void = () => undefined) {
		super();
		this.#worker = worker;
		worker.addEventListener('message', (event) => {
			if (this.#ended) return;
			const message = asPortMessage(event.data);
			if (!message) {
				onOwnMessage(event.data);
				return;
			}
			if (message.callback !== undefined) this.#waiting.delete(messageKey(message.targetName, message.callbackId));
			this.dispatchEvent(new MessageEvent('message', { data: event.data }));
		});
	}

	get ended(): boolean {
		return this.#ended;
	}

	postMessage(message: unknown, transfer?: Transferable[]): void {
		const request = asPortMessage(message);
		const asks = request !== null && request.callbackId !== undefined && request.action !== undefined;
		if (this.#ended) {
			if (asks) this.#answer(request);
			return;
		}
		if (asks) this.#waiting.set(messageKey(request.sourceName, request.callbackId), request);
		this.#worker.postMessage(message, transfer ?? []);
	}

	/** Ends the worker now, and answers in its place what the library still waits for. */
	end(): void {
		if (this.#ended) return;
		this.#ended = true;
		this.#worker.terminate();
		for (const request of this.#waiting.values()) this.#answer(request);
		this.#waiting.clear();
	}

	/** Answers as the worker would have, on a later turn, as a real answer arrives. */
	#answer(request: LibraryMessage): void {
		const answer = {
			sourceName: request.targetName,
			targetName: request.sourceName,
			callbackId: request.callbackId,
			...(request.action === GOODBYE
				? { callback: ANSWER_DATA, data: null }
				: { callback: ANSWER_ERROR, reason: { name: 'AbortException', message: 'Worker was terminated.' } })
		};
		queueMicrotask(() => this.dispatchEvent(new MessageEvent('message', { data: answer })));
	}
}
