// The PDF library's parsing worker, behind a port a closed preview ends at once. Loading it puts
// most of the library into a script engine of its own, some tenths of a second in a new web
// process. So a preview page started ahead of any preview starts it while it waits, and the first
// PDF it is handed opens with it loaded.
import ParseWorker from './parse-worker?worker';
import { EndablePort } from './worker-port';
import { asWorkerReport, type WorkerReport } from './worker-reports';

export interface PdfParser {
	readonly port: EndablePort;
	/** Gives what the worker reports of the pages to `listener`, from now on. */
	hearReports(listener: (report: WorkerReport) => void): void;
	/** Ends the worker. */
	end(): void;
}

/** Starts a parsing worker. Made here, not by the library: given no port, it would parse on the page's own thread. */
function startPdfParser(): PdfParser {
	let listener: (report: WorkerReport) => void = () => undefined;
	const port = new EndablePort(new ParseWorker(), (data) => {
		const report = asWorkerReport(data);
		if (report) listener(report);
	});
	return {
		port,
		hearReports: (heard) => {
			listener = heard;
		},
		end: () => port.end()
	};
}

/** The worker started ahead of the page's first document, until that document takes it. */
let startedAhead: PdfParser | null = null;

/** Starts the worker the page's first document will take. */
export function startPdfParserAhead(): void {
	startedAhead ??= startPdfParser();
}

/** Ends the worker started ahead: the page shows no PDF. */
export function endPdfParserAhead(): void {
	startedAhead?.end();
	startedAhead = null;
}

/** The worker started ahead, for the first document; a new one for every other. */
export function takePdfParser(): PdfParser {
	const parser = startedAhead ?? startPdfParser();
	startedAhead = null;
	return parser;
}
