// The messages that the PDF library passes between the page and its workers, as far as our own
// code reads them: one description for the port that ends the parsing worker and the watch on
// what a page costs. It imports nothing, so the page's bundle and the worker's may each take it in.

/** The fields of a library message that our code reads. */
export interface LibraryMessage {
	sourceName?: unknown;
	targetName?: unknown;
	action?: unknown;
	callbackId?: unknown;
	callback?: unknown;
	stream?: unknown;
	streamId?: unknown;
	data?: unknown;
	chunk?: unknown;
}

/** A message read as the library's, or null for what is no object at all. */
export function asLibraryMessage(value: unknown): LibraryMessage | null {
	return typeof value === 'object' && value !== null ? (value as LibraryMessage) : null;
}

/** A request or a stream is named by its sender and number; what answers it names them back. */
export function messageKey(name: unknown, id: unknown): string {
	return `${String(name)}/${String(id)}`;
}

/**
 * Where the message that hands over an object of one page ("obj": its number, the page's proxy,
 * its kind and data) holds the object's kind and data.
 */
export const OBJECT_PLACES = { kind: 2, data: 3 } as const;
