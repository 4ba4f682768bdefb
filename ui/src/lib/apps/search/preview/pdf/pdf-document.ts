// Opens a PDF for the preview with the page's own copy of the PDF library. Nothing in the file
// may run: the library's document scripting lives only in its viewer, which is not used, XFA
// forms are off, and the page's content security policy forbids `eval` (the library no longer
// compiles font programs into code at all). Parsing runs in a worker of its own, which the
// preview's close ends, so a file that keeps the parser busy never holds up the window.
import { AnnotationMode, getDocument, PDFDataRangeTransport, PDFWorker, TextLayer } from 'pdfjs-dist';
import type { PDFDocumentProxy, PDFPageProxy } from 'pdfjs-dist';
import workerUrl from 'pdfjs-dist/build/pdf.worker.min.mjs?url';
import { TOO_LARGE_TO_PREVIEW } from '../failure-message';
import { PDFJS_RESOURCES } from './pdfjs-resource-folder';
import { fetchPdfHead, fetchPdfRange, PdfReadError } from './pdf-ranges';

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
	/** Ends every read and the worker; the document is unusable afterwards. */
	destroy(): void;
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

/**
 * Opens the PDF at the local-file URL. Rejects with the library's own error when the file is no
 * readable PDF; `onFailure` hears of a read that fails later, while pages are drawn.
 */
export async function openPdf(
	url: string,
	signal: AbortSignal,
	onFailure: (error: unknown) => void
): Promise<OpenedPdf> {
	const { size, head } = await fetchPdfHead(url, RANGE_CHUNK_BYTES, signal);
	signal.throwIfAborted();
	if (size > MAX_PDF_PREVIEW_BYTES) throw new PdfReadError(TOO_LARGE_TO_PREVIEW);
	// A worker made here, not by the library: given no port, it would fall back to parsing on the
	// page's own thread wherever a worker cannot start.
	const port = new Worker(workerUrl, { type: 'module' });
	const worker = PDFWorker.create({ port });
	const ranges = size > head.length ? new LocalFileRanges(url, size, head, onFailure) : null;
	const task = getDocument({
		...(ranges ? { range: ranges } : { data: head }),
		worker,
		rangeChunkSize: RANGE_CHUNK_BYTES,
		disableAutoFetch: true,
		disableStream: true,
		enableXfa: false,
		// Fonts, character maps and image decoders come from the page's own files.
		standardFontDataUrl: resourceUrl('standard_fonts'),
		cMapUrl: resourceUrl('cmaps'),
		wasmUrl: resourceUrl('wasm'),
		useWorkerFetch: true,
		useWasm: false
	});
	const destroy = () => {
		ranges?.abort();
		// Ended at once: a worker stuck in a file would never answer the library's own goodbye.
		port.terminate();
		void task.destroy().catch(() => undefined);
		worker.destroy();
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
