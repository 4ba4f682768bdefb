// The preview's page tells the shell two things, through the one message handler its view has (it
// has no bridge): the line the dialog shows beside its title (where a reader is in a PDF), and
// that Tab is taking the keyboard out of the preview, to the dialog around it.
import { tabLeaves } from '$lib/controls/focus-wrap';
import type { PagePosition } from '../pdf/pdf-layout';

interface MessageHandler {
	postMessage(message: string): void;
}

declare global {
	interface Window {
		webkit?: { messageHandlers?: { kelvoPreview?: MessageHandler } };
	}
}

function shellHandler(): MessageHandler | undefined {
	return typeof window === 'undefined' ? undefined : window.webkit?.messageHandlers?.kelvoPreview;
}

/** The status line for a reader's place in a document; empty while no page is shown. */
export function pageStatus(position: PagePosition | null): string {
	return position ? `Page ${position.page} of ${position.count}` : '';
}

/**
 * A reporter of the status line: a line is posted only when it differs from the last one, since
 * a reader reports its place on every scroll step and each post crosses two processes.
 */
export function createStatusReport(handler: () => MessageHandler | undefined = shellHandler): (text: string) => void {
	let last = '';
	return (text) => {
		if (text === last) return;
		const target = handler();
		if (!target) return;
		last = text;
		target.postMessage(JSON.stringify({ status: text }));
	};
}

/**
 * Gives the keyboard back to the dialog around the preview when Tab would take it past this
 * page's first or last control: the dialog's own controls are in another view, which the shell
 * hands the keyboard to.
 */
export function handOverTab(
	event: KeyboardEvent,
	container: HTMLElement,
	handler: () => MessageHandler | undefined = shellHandler
): void {
	const target = handler();
	if (!target || !tabLeaves(event, container)) return;
	event.preventDefault();
	target.postMessage(JSON.stringify({ focus: event.shiftKey ? 'previous' : 'next' }));
}
