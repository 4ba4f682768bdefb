// The figures of what one page may cost, chosen against ordinary documents: manuals of hundreds
// of pages, scanned pages at 600 dpi, and a world map of coastlines and borders, whose single
// page (256,000 operations and 4.4 million numbers of path data in 46,000 paths) is the heaviest
// seen. Each limit leaves it room, and each keeps what a page holds in the web process (the
// library keeps a page's drawing steps, in the parsing worker and again in the page) to a few
// hundred MiB: an operation costs some hundreds of bytes there, a number of path data 4 bytes a
// copy.
import type { PageBudget } from './page-costs';

export const PAGE_BUDGET: PageBudget = {
	operations: 400_000,
	forms: 10_000,
	pathValues: 12_000_000,
	// A path whose segments cross each other costs its drawing time in the square of its length:
	// 100,000 crossing segments (300,000 numbers) fill in about 7 s, where the longest path of
	// the map has 1,700 segments.
	largestPath: 600_000,
	imagePixels: 150_000_000,
	// A page of small print has some hundreds; each becomes an element of the text layer.
	textItems: 50_000
};

/**
 * The largest image, in pixels, the library decodes; a larger one is left out of its page. An A4
 * page scanned at 600 dpi is 35 million pixels; decoded for drawing an image takes 4 bytes a
 * pixel, in the parsing worker and again in the page.
 */
export const MAX_IMAGE_PIXELS = 50_000_000;

/**
 * How long a page may take to draw before it is taken for too complex (see DrawingWatch). The
 * slowest ordinary page seen, of JPEG 2000 images, took 6 s on a loaded machine.
 */
export const PAGE_DRAWING_LIMIT_MS = 30_000;
