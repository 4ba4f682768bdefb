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
