// Installed in the parsing worker before the PDF library: every request the page sends is noted,
// and every message the library sends back is counted against its page's budget before it goes.
// A page over budget is reported to the page, and what more the worker sends of it is dropped.
import { PAGE_BUDGET } from './page-budget';
import { PageCostWatch } from './page-costs';
import { imagesLeftOut, pageOverBudget } from './worker-reports';

/** What this worker's global scope offers here (the page's types know only a window). */
interface WorkerScope {
	postMessage(message: unknown, transfer?: Transferable[]): void;
	addEventListener(type: 'message', listener: (event: MessageEvent) => void): void;
}

/**
 * The library's warnings, its only words, when it leaves an image out of a page: one whose
 * dictionary declares more pixels than it may decode, and a JBIG2 image its decoder refuses. That
 * decoder (PDFium's) refuses a picture of 2^31 pixels or more, as JBIG2 data built to take all
 * memory declares (100,000 × 100,000 behind a dictionary of a few pixels), and says no more than
 * "Unknown error", the words it has for damaged data too.
 */
const IMAGE_LEFT_OUT_WARNINGS = [/Image exceeded maximum allowed size/, /Unable to decode image .*Jbig2Error/];

function saysImageLeftOut(arg: unknown): boolean {
	return typeof arg === 'string' && IMAGE_LEFT_OUT_WARNINGS.some((words) => words.test(arg));
}

const scope = self as unknown as WorkerScope;
const send = scope.postMessage.bind(scope);

const watch = new PageCostWatch(PAGE_BUDGET, (pageIndex, overrun) => send(pageOverBudget(pageIndex, overrun)));

scope.addEventListener('message', (event) => watch.request(event.data));

scope.postMessage = (message: unknown, transfer?: Transferable[]) => {
	if (watch.reply(message)) {
		send(message, transfer);
		return;
	}
	// Not sent, so not handed over: pictures made for the page are let go here.
	for (const item of transfer ?? []) if (item instanceof ImageBitmap) item.close();
};

const warn = console.warn.bind(console);
let imageReported = false;
console.warn = (...args: unknown[]) => {
	if (!imageReported && args.some(saysImageLeftOut)) {
		imageReported = true;
		send(imagesLeftOut());
	}
	warn(...args);
};
