// What the parsing worker reports to the preview besides the library's own messages. They name
// no target, so the library's side of the port, finding none, leaves them alone.
import type { Overrun } from './page-costs';

const PAGE_OVER_BUDGET = 'kelvo-page-over-budget';
const IMAGES_LEFT_OUT = 'kelvo-images-left-out';

/** A page passed its budget; nothing more of it is sent. */
export interface PageOverBudget {
	type: typeof PAGE_OVER_BUDGET;
	/** From 0. */
	pageIndex: number;
	overrun: Overrun;
}

/** The library left an image out of a page for its size. */
export interface ImagesLeftOut {
	type: typeof IMAGES_LEFT_OUT;
}

export type WorkerReport = PageOverBudget | ImagesLeftOut;

export function pageOverBudget(pageIndex: number, overrun: Overrun): PageOverBudget {
	return { type: PAGE_OVER_BUDGET, pageIndex, overrun };
}

export function imagesLeftOut(): ImagesLeftOut {
	return { type: IMAGES_LEFT_OUT };
}

export function asWorkerReport(data: unknown): WorkerReport | null {
	const type = typeof data === 'object' && data !== null ? (data as { type?: unknown }).type : undefined;
	return type === PAGE_OVER_BUDGET || type === IMAGES_LEFT_OUT ? (data as WorkerReport) : null;
}
