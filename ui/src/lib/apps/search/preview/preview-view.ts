// A file preview's content is shown by the window shell in a web view of its own, laid over a
// placeholder in the dialog, whose web process serves that one preview: a file built to hurt
// freezes, ends or fills that process and never the search's. This is the page's side of it: the
// shell is told where the view goes, and only the latest opening's events are heard, so a late
// message of a replaced or closed preview never reaches the one shown now.
import { createChannel, invoke, type BridgeChannel, type PageCall } from '$lib/shell/bridge';
import { failureMessage } from './failure-message';
import type { ContentKind, PreviewTheme } from './page/preview-request';

/** Where the view goes, in CSS pixels of the page's viewport. */
export interface ViewRect {
	x: number;
	y: number;
	width: number;
	height: number;
}

/** The file a view shows, in the theme the page shows. */
export interface ViewTarget {
	/** The file's absolute path, as the back end writes it. */
	path: string;
	kind: ContentKind;
	theme: PreviewTheme;
}

export interface ViewEvents {
	/** The line the preview gives for the dialog's title bar; empty clears it. */
	onStatus(text: string): void;
	/** The view is gone: the shell ended its process, or would not open it. */
	onStopped(message: string): void;
	/** Escape was pressed while the view had the keyboard. */
	onEscape(): void;
	/** Tab took the keyboard out of the view, back to the dialog around it. */
	onFocusOut(): void;
}

type ViewEvent =
	| { event: 'status'; text: string }
	| { event: 'stopped'; reason: string }
	| { event: 'escape' }
	| { event: 'focus-out' };

const STOPPED_MESSAGES: Readonly<Record<string, string>> = {
	memory: 'This preview was stopped: it needed more memory than a preview may.',
	frozen: 'This preview was stopped: it stopped answering.',
	crashed: 'This preview was stopped: its process ended unexpectedly.'
};

/** What the dialog says of a view the shell ended; a reason it does not know is taken as a crash. */
export function stoppedMessage(reason: string): string {
	return STOPPED_MESSAGES[reason] ?? STOPPED_MESSAGES.crashed;
}

function isViewEvent(message: unknown): message is ViewEvent {
	if (typeof message !== 'object' || message === null || !('event' in message)) return false;
	switch (message.event) {
		case 'status':
			return 'text' in message && typeof message.text === 'string';
		case 'stopped':
			return 'reason' in message && typeof message.reason === 'string';
		default:
			return message.event === 'escape' || message.event === 'focus-out';
	}
}

function deliver(message: unknown, events: ViewEvents): void {
	if (!isViewEvent(message)) return;
	if (message.event === 'status') events.onStatus(message.text);
	else if (message.event === 'stopped') events.onStopped(stoppedMessage(message.reason));
	else if (message.event === 'escape') events.onEscape();
	else events.onFocusOut();
}

function sameRect(a: ViewRect, b: ViewRect): boolean {
	return a.x === b.x && a.y === b.y && a.width === b.width && a.height === b.height;
}

export interface ViewBridge {
	invoke(cmd: PageCall, args?: Record<string, unknown>): Promise<unknown>;
	createChannel(onMessage: (message: unknown) => void): BridgeChannel;
}

const shellBridge: ViewBridge = { invoke, createChannel };

export function createPreviewView(bridge: ViewBridge = shellBridge) {
	/** Counts openings and closes; an event is heard only while its opening's count is current. */
	let opening = 0;
	/** The place last given to the shell; null while no view is open. */
	let placed: ViewRect | null = null;

	return {
		/** Opens a view of `target` over `rect`, in place of any view open before. */
		open(target: ViewTarget, rect: ViewRect, events: ViewEvents): void {
			const token = ++opening;
			const current = () => token === opening;
			const onEvent = bridge.createChannel((message) => {
				if (current()) deliver(message, events);
			});
			placed = { ...rect };
			bridge.invoke('plugin:preview|open', { ...target, ...rect, onEvent }).catch((error: unknown) => {
				if (current()) events.onStopped(failureMessage(error));
			});
		},
		/** Moves the open view to `rect`; asks nothing when it is already there. */
		place(rect: ViewRect): void {
			if (placed === null || sameRect(placed, rect)) return;
			placed = { ...rect };
			bridge.invoke('plugin:preview|place', { ...rect }).catch(() => undefined);
		},
		/** Gives the open view the keyboard. */
		focus(): void {
			if (placed !== null) bridge.invoke('plugin:preview|focus').catch(() => undefined);
		},
		/** Ends the open view and its process, and stops hearing it. */
		close(): void {
			if (placed === null) return;
			opening += 1;
			placed = null;
			bridge.invoke('plugin:preview|close').catch(() => undefined);
		}
	};
}

export type PreviewView = ReturnType<typeof createPreviewView>;
