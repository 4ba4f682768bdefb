// One PDF preview from its opening to its close: loading, asking for the password of a protected
// document, showing its pages, or why it cannot. A page that passes its budget is refused and
// the document opened again without it, since only ending the parsing worker stops the work such
// a page set going. A password is held here, for this preview only, and never leaves the page.
import { SvelteSet } from 'svelte/reactivity';
import type { PDFDocumentProxy } from 'pdfjs-dist';
import type * as PdfLibrary from './pdf-document';
import { failureMessage } from '../failure-message';
import { DrawingWatch } from './drawing-watch';
import { PAGE_DRAWING_LIMIT_MS } from './page-budget';
import { listedPages } from './pdf-layout';

type Library = typeof PdfLibrary;

export type PdfView =
	| { readonly kind: 'loading' }
	| { readonly kind: 'password'; readonly wrong: boolean }
	| { readonly kind: 'failed'; readonly message: string }
	| {
			readonly kind: 'shown';
			readonly library: Library;
			/** Null while the document is opened again, after a page passed its budget. */
			readonly document: PDFDocumentProxy | null;
			readonly pages: readonly number[];
			/** The page count the file gives. */
			readonly count: number;
			/** The first page's height over its width. */
			readonly aspect: number;
	  };

export class PdfPreviewModel {
	view = $state.raw<PdfView>({ kind: 'loading' });
	/** Pages (from 1) over budget: shown as a message, never drawn again. */
	readonly refused = new SvelteSet<number>();
	/** An image was left out of a page for its size. */
	imagesLeftOut = $state(false);

	readonly #url: string;
	readonly #load: () => Promise<Library>;
	#password: string | undefined;
	#answer: ((password: string) => void) | null = null;
	/** The opening in progress or shown; aborting it ends its document. */
	#opening: AbortController | null = null;
	#closed = false;
	readonly #drawing = new DrawingWatch(PAGE_DRAWING_LIMIT_MS, (page) => this.refusePage(page));

	constructor(url: string, load: () => Promise<Library> = () => import('./pdf-document')) {
		this.#url = url;
		this.#load = load;
	}

	/** Opens the document. */
	open(): void {
		void this.#open();
	}

	/** Tries a password the user typed for the protected document. */
	submitPassword(password: string): void {
		const answer = this.#answer;
		if (!answer || this.view.kind !== 'password') return;
		this.#answer = null;
		this.#password = password;
		this.view = { kind: 'loading' };
		answer(password);
	}

	/** Says the page (from 1) begins to be drawn; the function returned says it is done. */
	beginDrawing(page: number): () => void {
		return this.#drawing.begin(page);
	}

	/** Ends the document and both its workers, and forgets the password. */
	close(): void {
		this.#closed = true;
		this.#drawing.clear();
		this.#password = undefined;
		this.#answer = null;
		this.#opening?.abort();
		this.#opening = null;
	}

	async #open(): Promise<void> {
		this.#opening?.abort();
		const opening = new AbortController();
		this.#opening = opening;
		const current = () => !opening.signal.aborted;
		const fail = (error: unknown) => {
			if (!current()) return;
			opening.abort();
			this.view = { kind: 'failed', message: failureMessage(error) };
		};
		try {
			const library = await this.#load();
			opening.signal.throwIfAborted();
			const opened = await library.openPdf(
				this.#url,
				opening.signal,
				{
					onReadFailure: fail,
					onPageOverBudget: (page) => {
						if (current()) this.refusePage(page);
					},
					onImageLeftOut: () => {
						if (current()) this.imagesLeftOut = true;
					},
					onPassword: (answer, wrong) => {
						if (!current()) return;
						this.#answer = answer;
						this.view = { kind: 'password', wrong };
					}
				},
				this.#password
			);
			opening.signal.throwIfAborted();
			const { document } = opened;
			const shown = this.view;
			if (shown.kind === 'shown') {
				this.view = { ...shown, document };
				return;
			}
			const first = await document.getPage(1);
			opening.signal.throwIfAborted();
			const base = first.getViewport({ scale: 1 });
			this.view = {
				kind: 'shown',
				library,
				document,
				pages: listedPages(document.numPages),
				count: document.numPages,
				aspect: base.height / base.width
			};
		} catch (error) {
			fail(error);
		}
	}

	/** Refuses the page and opens the document again, which ends the work the page set going. */
	refusePage(page: number): void {
		if (this.#closed || this.refused.has(page)) return;
		this.refused.add(page);
		this.#drawing.clear();
		const shown = this.view;
		if (shown.kind === 'shown') this.view = { ...shown, document: null };
		void this.#open();
	}
}
