// Opens a PDF for the preview with the page's own copy of the PDF library. Nothing in the file
// may run: the library's document scripting lives only in its viewer, which is not used, XFA
// forms are off, and the page's content security policy forbids `eval` (the library no longer
// compiles font programs into code at all; only its image decoders and colour management are
// WebAssembly). Nothing in the file may hold up the window either: the preview has a web process
// of its own, parsing runs in a worker that watches what each page costs, and the preview's close
// ends it at once.
import {
	AnnotationMode,
	getDocument,
	PasswordResponses,
	PDFDataRangeTransport,
	PDFWorker,
	TextLayer
} from 'pdfjs-dist';
import type { PDFDocumentProxy, PDFPageProxy } from 'pdfjs-dist';
import { TOO_LARGE_TO_PREVIEW } from '../failure-message';
import { MAX_IMAGE_PIXELS } from './page-budget';
import { PDFJS_RESOURCES } from './pdfjs-resource-folder';
import { fetchPdfHead, fetchPdfRange, PdfReadError } from './pdf-ranges';
import { takePdfParser } from './pdf-parser';

/** The library asks for a file in pieces of this size, and only for the pieces a page needs. */
const RANGE_CHUNK_BYTES = 64 * 1024;

/**
 * The largest file a preview opens. The library keeps a buffer of the document's whole length,
 * which this web view fills with zeros up front, so a document costs its size in memory however
 * little of it is read.
 */
export const MAX_PDF_PREVIEW_BYTES = 256 * 1024 * 1024;

/** Where the page build keeps the library's fonts, character maps and decoders (ui/pdfjs-resources.ts). */
function resourceUrl(folder: string): string {
	return new URL(`/${PDFJS_RESOURCES}/${folder}/`, location.href).href;
}

export interface OpenedPdf {
	readonly document: PDFDocumentProxy;
	/** Ends every read and both workers, and frees what the page holds of the document. */
	destroy(): void;
}

/** What an open document tells its preview while it is shown. */
export interface PdfEvents {
	/** A read failed while pages were drawn; the document reads nothing more. */
	onReadFailure(error: unknown): void;
	/** A page (from 1) passed its budget; its parsing goes on in the worker until the document ends. */
	onPageOverBudget(pageNumber: number): void;
	/** An image was left out of a page for its size. */
	onImageLeftOut(): void;
	/**
	 * The document is protected: `answer` tries a password (in the same opening); `wrong` says
	 * the last one tried was not it.
	 */
	onPassword(answer: (password: string) => void, wrong: boolean): void;
}

/** Reads the ranges the library asks for; a failed read is reported and ends the reading. */
class LocalFileRanges extends PDFDataRangeTransport {
	#abort = new AbortController();

	constructor(
		private readonly url: string,
		size: number,
		head: Uint8Array,
		private readonly onFailure: (error: unknown) => void
	) {
		super(size, head);
	}

	override requestDataRange(begin: number, end: number): void {
		fetchPdfRange(this.url, begin, end, this.length, this.#abort.signal).then(
			(bytes) => this.onDataRange(begin, bytes),
			(error: unknown) => this.#fail(error)
		);
	}

	override abort(): void {
		this.#abort.abort();
	}

	#fail(error: unknown): void {
		if (this.#abort.signal.aborted) return;
		this.#abort.abort();
		this.onFailure(error);
	}
}

/** How every document is opened, whatever it is read from. */
const LIBRARY_OPTIONS = {
	rangeChunkSize: RANGE_CHUNK_BYTES,
	disableAutoFetch: true,
	disableStream: true,
	enableXfa: false,
	// Pages are drawn on the preview page's own thread, a step at a time between its other work:
	// the page is alone in its process, and the program ends that process when it stops answering.
	// Drawn in a worker of their own, the first page of a document took 0.3 to 1 s longer.
	disableWorkerRendering: true,
	maxImageSize: MAX_IMAGE_PIXELS,
	// Every image the library decodes fits a canvas by its area (4 bytes a pixel), and it is
	// told so. Told nothing, it measures the largest canvas by making canvases that large: for
	// an image wider than 32,767 pixels, squares of up to 16,000 × 16,000 pixels, a gigabyte
	// and 4 s each, and the page's process ended for memory before a JPEG of 40,000 × 512
	// pixels was drawn.
	canvasMaxAreaInBytes: MAX_IMAGE_PIXELS * 4,
	// Fonts, character maps and image decoders come from the page's own files.
	standardFontDataUrl: resourceUrl('standard_fonts'),
	cMapUrl: resourceUrl('cmaps'),
	wasmUrl: resourceUrl('wasm'),
	useWorkerFetch: true,
	useWasm: true
} as const;

/**
 * Opens the PDF at the local-file URL, with `password` if one is known. Rejects with the
 * library's own error when the file is no readable PDF.
 */
export async function openPdf(
	url: string,
	signal: AbortSignal,
	events: PdfEvents,
	password?: string
): Promise<OpenedPdf> {
	// The parsing worker loads while the file's head is read, unless it was started ahead.
	const parser = takePdfParser();
	parser.hearReports((report) => {
		if (report.type === 'kelvo-page-over-budget') events.onPageOverBudget(report.pageIndex + 1);
		else events.onImageLeftOut();
	});
	signal.addEventListener('abort', parser.end, { once: true });
	let head: Uint8Array;
	let size: number;
	try {
		({ size, head } = await fetchPdfHead(url, RANGE_CHUNK_BYTES, signal));
		signal.throwIfAborted();
		if (size > MAX_PDF_PREVIEW_BYTES) throw new PdfReadError(TOO_LARGE_TO_PREVIEW);
	} catch (error) {
		parser.end();
		throw error;
	}

	const worker = PDFWorker.create({ port: parser.port as unknown as Worker });
	const ranges = size > head.length ? new LocalFileRanges(url, size, head, events.onReadFailure) : null;
	const task = getDocument({
		...LIBRARY_OPTIONS,
		...(ranges ? { range: ranges } : { data: head }),
		password,
		worker
	});
	task.onPassword = (answer: (password: string) => void, reason: number) =>
		events.onPassword(answer, reason === PasswordResponses.INCORRECT_PASSWORD);

	let destroyed = false;
	const destroy = () => {
		if (destroyed) return;
		destroyed = true;
		ranges?.abort();
		parser.end();
		// The library frees the page's side of the document once the ended worker has "answered".
		void task
			.destroy()
			.catch(() => undefined)
			.finally(() => worker.destroy());
	};
	signal.addEventListener('abort', destroy, { once: true });
	try {
		return { document: await task.promise, destroy };
	} catch (error) {
		destroy();
		throw error;
	}
}

/** The annotations a preview draws: their appearance only, never a form to fill in. */
export const PAGE_ANNOTATIONS = AnnotationMode.ENABLE;

export type { PDFPageProxy };
export { TextLayer };
