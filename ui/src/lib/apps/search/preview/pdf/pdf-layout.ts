// Sizes and texts of the PDF preview that need no PDF library.

/** At most this many pages are listed: the count is the file's own word, and a file may lie. */
export const MAX_LISTED_PAGES = 10_000;

/** A page's canvas holds at most this many pixels, however tall a page the file describes. */
export const MAX_CANVAS_PIXELS = 2 ** 24;

/**
 * Device pixels per CSS pixel for a page `width` × `height` CSS pixels: the screen's own ratio,
 * lowered where the canvas would pass MAX_CANVAS_PIXELS.
 */
export function canvasScale(width: number, height: number, devicePixelRatio: number): number {
	const area = width * height;
	if (area <= 0) return devicePixelRatio;
	return Math.min(devicePixelRatio, Math.sqrt(MAX_CANVAS_PIXELS / area));
}

/** The page numbers listed for a document of `count` pages. */
export function listedPages(count: number): number[] {
	return Array.from({ length: Math.min(count, MAX_LISTED_PAGES) }, (_, index) => index + 1);
}

/** The page in view (from 1) and the document's page count. */
export interface PagePosition {
	page: number;
	count: number;
}

/** Where the page list stands: its scroll offset, the height in view and the whole height. */
export interface ListScroll {
	offset: number;
	viewport: number;
	size: number;
}

/**
 * The page in view: the one across the middle of the list's view, or the last listed page once
 * the list is scrolled to its end (a short last page never reaches the middle). `indexAt` gives
 * the index of the page at an offset of the list.
 */
export function pageInView(
	scroll: ListScroll,
	indexAt: (offset: number) => number,
	listed: number,
	count: number
): PagePosition {
	const atEnd = scroll.offset + scroll.viewport >= scroll.size - 1;
	const index = atEnd ? listed - 1 : indexAt(scroll.offset + scroll.viewport / 2);
	return { page: Math.min(Math.max(index, 0), Math.max(listed - 1, 0)) + 1, count };
}
