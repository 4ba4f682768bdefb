// Everything the page asks of the program's window shell goes through this module: commands,
// channels, window operations (the file preview's own view among them), native dialogs and the
// platform name.
// The shell injects `window.__KELVO_BRIDGE__` before the page's own scripts run.

export type Platform = 'linux' | 'windows';

export interface BridgeChannel<T = unknown> {
	readonly id: number;
	onmessage: (message: T) => void;
	toJSON(): string;
}

export interface KelvoBridge {
	readonly platform: string;
	invoke(cmd: string, args?: unknown): Promise<unknown>;
	readonly Channel: new () => BridgeChannel;
	convertFileSrc(path: string, protocol?: string): string;
}

declare global {
	interface Window {
		__KELVO_BRIDGE__?: KelvoBridge;
	}
}

const MISSING_BRIDGE = 'The page is not running inside the Kelvo Search window';

function currentBridge(): KelvoBridge | undefined {
	return typeof window === 'undefined' ? undefined : window.__KELVO_BRIDGE__;
}

function requireBridge(): KelvoBridge {
	const bridge = currentBridge();
	if (!bridge) throw new Error(MISSING_BRIDGE);
	return bridge;
}

/**
 * Every command and window or dialog operation the page calls. The shell grants the names listed
 * in docs/bridge-calls.json, which the back end's tests hold against its command table; a test
 * here holds this list against the same file, so a name renamed on one side fails a build.
 */
export const PAGE_CALLS = [
	'search_folder_batch',
	'search_streaming',
	'search_with_progress',
	'cancel_search',
	'list_search_roots',
	'open_in_explorer',
	'save_filter_file',
	'load_filter_file',
	'plugin:window|show',
	'plugin:window|minimize',
	'plugin:window|toggle_maximize',
	'plugin:window|close',
	'plugin:window|start_dragging',
	'plugin:window|set_content_protected',
	'plugin:dialog|open',
	'plugin:dialog|save',
	'plugin:dialog|message',
	'plugin:dialog|confirm',
	'plugin:preview|open',
	'plugin:preview|place',
	'plugin:preview|close',
	'plugin:preview|focus'
] as const;

export type PageCall = (typeof PAGE_CALLS)[number];

/** Calls a command; resolves with its JSON answer, rejects with its plain error text. */
export function invoke<T = unknown>(cmd: PageCall, args: Record<string, unknown> = {}): Promise<T> {
	const bridge = currentBridge();
	if (!bridge) return Promise.reject(MISSING_BRIDGE);
	return bridge.invoke(cmd, args) as Promise<T>;
}

/**
 * A channel to pass as a command's `onEvent` argument; the back end's messages reach `onMessage`
 * in the order sent.
 */
export function createChannel<T>(onMessage: (message: T) => void): BridgeChannel<T> {
	const channel = new (requireBridge().Channel)() as BridgeChannel<T>;
	channel.onmessage = onMessage;
	return channel;
}

/** The platform the shell reports; paths are written in its style. */
export function platform(): Platform {
	return currentBridge()?.platform === 'windows' ? 'windows' : 'linux';
}

export const appWindow = {
	show: () => invoke<null>('plugin:window|show'),
	minimize: () => invoke<null>('plugin:window|minimize'),
	toggleMaximize: () => invoke<null>('plugin:window|toggle_maximize'),
	close: () => invoke<null>('plugin:window|close'),
	startDragging: () => invoke<null>('plugin:window|start_dragging'),
	setContentProtected: (isProtected: boolean) =>
		invoke<null>('plugin:window|set_content_protected', { protected: isProtected })
};

export interface DialogFilter {
	name: string;
	extensions: string[];
}

export interface OpenDialogOptions {
	multiple?: boolean;
	directory?: boolean;
	title?: string;
	filters?: DialogFilter[];
	defaultPath?: string;
}

export interface SaveDialogOptions {
	title?: string;
	defaultPath?: string;
	filters?: DialogFilter[];
}

export const dialogs = {
	/** null when cancelled; an array when `multiple` is set. */
	open: (options: OpenDialogOptions = {}) =>
		invoke<string | string[] | null>('plugin:dialog|open', { ...options }),
	save: (options: SaveDialogOptions = {}) =>
		invoke<string | null>('plugin:dialog|save', { ...options }),
	message: (message: string, options: { title?: string; kind?: string } = {}) =>
		invoke<null>('plugin:dialog|message', { ...options, message }),
	confirm: (message: string, options: { title?: string } = {}) =>
		invoke<boolean>('plugin:dialog|confirm', { ...options, message })
};
