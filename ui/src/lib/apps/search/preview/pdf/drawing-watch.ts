// The library draws a page a few steps at a time between the preview page's other work, and the
// pages one after another: a page of many slow steps holds up every page after it. The watch keeps
// the pages being drawn in the order they began and blames the one that began first once it has
// taken longer than any page may: it is being drawn, or something it left behind. (One step that
// never ends, a fill of a huge path whose segments cross, holds up the page itself: the program
// ends the preview's process once the page stops answering.)

export class DrawingWatch {
	readonly #limitMs: number;
	readonly #onTooSlow: (page: number) => void;
	/** Pages being drawn, in the order they began, with when. */
	readonly #drawing = new Map<number, number>();
	#timer: ReturnType<typeof setTimeout> | null = null;

	constructor(limitMs: number, onTooSlow: (page: number) => void) {
		this.#limitMs = limitMs;
		this.#onTooSlow = onTooSlow;
	}

	/** The page (from 1) begins to be drawn; the function returned says it is done, or given up. */
	begin(page: number): () => void {
		const began = Date.now();
		this.#drawing.delete(page);
		this.#drawing.set(page, began);
		this.#schedule();
		return () => {
			if (this.#drawing.get(page) !== began) return;
			this.#drawing.delete(page);
			this.#schedule();
		};
	}

	/** Forgets every page, as when the document is opened again. */
	clear(): void {
		this.#drawing.clear();
		this.#schedule();
	}

	#schedule(): void {
		if (this.#timer !== null) clearTimeout(this.#timer);
		this.#timer = null;
		const first = this.#drawing.entries().next();
		if (first.done) return;
		const [page, began] = first.value;
		this.#timer = setTimeout(
			() => {
				this.#timer = null;
				this.#drawing.delete(page);
				this.#onTooSlow(page);
				this.#schedule();
			},
			Math.max(0, began + this.#limitMs - Date.now())
		);
	}
}
