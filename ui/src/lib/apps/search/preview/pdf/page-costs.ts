// What one page of a PDF may cost before it is drawn. A page is a program: a few kilobytes can
// ask for a path of millions of segments, forms that draw each other ten deep, or images of
// hundreds of millions of pixels, and the PDF library parses and draws whatever it is asked to.
// The parsing worker's messages to the page pass through this watch, which adds up each page's
// drawing operations, forms, path data, image pixels and text items as they are sent, and
// reports a page the moment it passes its budget; nothing more of that page is passed on.
import { asLibraryMessage, messageKey, OBJECT_PLACES } from './library-messages';

export interface PageBudget {
	/** Drawing operations, with every nested form drawn out. */
	readonly operations: number;
	/** Forms drawn: a form drawing forms drawing forms multiplies a small file into a huge page. */
	readonly forms: number;
	/** Numbers of path data (an operation code and its coordinates per segment), all paths together. */
	readonly pathValues: number;
	/** Numbers of path data in one path, which the canvas fills or strokes in one step. */
	readonly largestPath: number;
	/** Pixels of the page's images, together. */
	readonly imagePixels: number;
	/** Runs of text, which become one element each in the page's text layer. */
	readonly textItems: number;
}

export type Overrun = keyof PageBudget;

/** What one answer of the worker (a page's drawing or its text) has cost so far. */
interface StreamCost {
	readonly page: number;
	operations: number;
	forms: number;
	pathValues: number;
	textItems: number;
}

/** The library's requests for a page's drawing and text, the message that carries a piece of an
 * answer, and the operations counted (the library's own numbers for them). */
const DRAWING_REQUEST = 'GetOperatorList';
const TEXT_REQUEST = 'GetTextContent';
const ENQUEUE = 4;
const FORM_OPERATION = 74;
const PATH_OPERATION = 91;

interface DrawingChunk {
	fnArray: ArrayLike<number>;
	argsArray: ArrayLike<unknown>;
}

interface TextChunk {
	items: ArrayLike<unknown>;
}

/** The amount of path data of a path operation's arguments: [kind, [data], bounds]. */
function pathLength(args: unknown): number {
	if (!Array.isArray(args) || !Array.isArray(args[1])) return 0;
	const data: unknown = args[1][0];
	return ArrayBuffer.isView(data) ? (data as Float32Array).length : 0;
}

function imagePixels(image: unknown): number {
	if (typeof image !== 'object' || image === null) return 0;
	const { width, height } = image as { width?: unknown; height?: unknown };
	return typeof width === 'number' && typeof height === 'number' ? width * height : 0;
}

export class PageCostWatch {
	readonly #budget: PageBudget;
	readonly #onOverrun: (pageIndex: number, overrun: Overrun) => void;
	/** The worker's answers to a page's requests, by "worker name/stream id". */
	readonly #streams = new Map<string, StreamCost>();
	/** The library's page ids (an image names its page by it) → page index. */
	readonly #pageOfProxy = new Map<unknown, number>();
	/** Image pixels sent for each page: the worker sends a page's images once. */
	readonly #imagePixels = new Map<number, number>();
	/** Pages over budget: nothing more of them is passed on. */
	readonly #over = new Set<number>();

	constructor(budget: PageBudget, onOverrun: (pageIndex: number, overrun: Overrun) => void) {
		this.#budget = budget;
		this.#onOverrun = onOverrun;
	}

	/** Notes a request from the page to the worker. */
	request(value: unknown): void {
		const message = asLibraryMessage(value);
		if (!message || (message.action !== DRAWING_REQUEST && message.action !== TEXT_REQUEST)) return;
		const data = message.data as { pageIndex?: unknown; pageProxyId?: unknown } | undefined;
		if (typeof data?.pageIndex !== 'number') return;
		const page = data.pageIndex;
		this.#streams.set(messageKey(message.targetName, message.streamId), { page, operations: 0, forms: 0, pathValues: 0, textItems: 0 });
		if (data.pageProxyId !== undefined) this.#pageOfProxy.set(data.pageProxyId, page);
	}

	/** Adds up a message from the worker to the page; false when it is not to be passed on. */
	reply(value: unknown): boolean {
		const message = asLibraryMessage(value);
		if (!message) return true;
		if (message.stream === ENQUEUE) {
			const stream = this.#streams.get(messageKey(message.sourceName, message.streamId));
			return !stream || this.#judge(stream.page, () => addChunk(stream, message.chunk, this.#budget));
		}
		if (message.action === 'obj' && Array.isArray(message.data) && message.data[OBJECT_PLACES.kind] === 'Image') {
			const [proxy, image] = [message.data[1], message.data[OBJECT_PLACES.data]];
			const page = this.#pageOfProxy.get(proxy);
			if (page === undefined) return true;
			return this.#judge(page, () => {
				const pixels = (this.#imagePixels.get(page) ?? 0) + imagePixels(image);
				this.#imagePixels.set(page, pixels);
				return pixels > this.#budget.imagePixels ? 'imagePixels' : null;
			});
		}
		return true;
	}

	/** Counts something of `page`; reports the page once, when it first passes its budget. */
	#judge(page: number, count: () => Overrun | null): boolean {
		if (this.#over.has(page)) return false;
		const overrun = count();
		if (!overrun) return true;
		this.#over.add(page);
		this.#onOverrun(page, overrun);
		return false;
	}
}

/** Adds a chunk of a page's drawing or text to what its stream has cost; names what it passed. */
function addChunk(cost: StreamCost, chunk: unknown, budget: PageBudget): Overrun | null {
	if (typeof chunk !== 'object' || chunk === null) return null;
	if ('fnArray' in chunk) {
		const { fnArray, argsArray } = chunk as DrawingChunk;
		cost.operations += fnArray.length;
		for (let i = 0; i < fnArray.length; i++) {
			if (fnArray[i] === FORM_OPERATION) cost.forms += 1;
			if (fnArray[i] !== PATH_OPERATION) continue;
			const length = pathLength(argsArray[i]);
			if (length > budget.largestPath) return 'largestPath';
			cost.pathValues += length;
		}
		if (cost.operations > budget.operations) return 'operations';
		if (cost.forms > budget.forms) return 'forms';
		return cost.pathValues > budget.pathValues ? 'pathValues' : null;
	}
	if ('items' in chunk) {
		cost.textItems += (chunk as TextChunk).items.length;
		return cost.textItems > budget.textItems ? 'textItems' : null;
	}
	return null;
}
