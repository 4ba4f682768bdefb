// What a file preview's own page shows, read from its address alone: the page has no bridge to
// ask, and the shell opens it for one file of one kind, in the theme the main page shows.
import type { PreviewKind } from '../preview-kind';

/** Every kind that has content to show; an unsupported file never gets a preview page. */
export type ContentKind = Exclude<PreviewKind, 'unsupported'>;

export type PreviewTheme = 'light' | 'dark';

export interface PreviewRequest {
	kind: ContentKind;
	/** The file's absolute path, as the back end writes it. */
	path: string;
	/** The last part of the path. */
	name: string;
	theme: PreviewTheme;
}

const CONTENT_KINDS: ReadonlySet<string> = new Set<ContentKind>(['image', 'text', 'pdf', 'audio', 'video']);

function isContentKind(kind: string | null): kind is ContentKind {
	return kind !== null && CONTENT_KINDS.has(kind);
}

/** The name after the last separator of either style, since the path is in the back end's. */
export function fileNameOf(path: string): string {
	return path.slice(Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\')) + 1);
}

/** The preview asked for by the page's address; null when it names no file or no kind shown. */
export function readPreviewRequest(href: string): PreviewRequest | null {
	const query = new URL(href).searchParams;
	const kind = query.get('kind');
	const path = query.get('path');
	if (!isContentKind(kind) || !path) return null;
	return { kind, path, name: fileNameOf(path), theme: query.get('theme') === 'dark' ? 'dark' : 'light' };
}

/**
 * The event the shell fires at a waiting preview page once it has given the page its address
 * (with `history.replaceState`, so the page reads as if it had been loaded at it).
 */
export const PREVIEW_HANDED_OVER = 'kelvo-preview-handed-over';

/** The page was started ahead of any preview: its address names none yet. */
export function startedAhead(win: Window = window): boolean {
	return win.location.search === '';
}

/**
 * The preview asked for: at once when the page's address asks for one (null when it names no
 * file or no kind shown), else once the shell hands the page its address, which it does once the
 * page says it waits for one. The shell starts a preview page before any preview is asked for,
 * so the next one shows without waiting for a process and a page to start.
 */
export function awaitPreviewRequest(win: Window = window): Promise<PreviewRequest | null> {
	if (!startedAhead(win)) return Promise.resolve(readPreviewRequest(win.location.href));
	return new Promise((resolve) => {
		win.addEventListener(PREVIEW_HANDED_OVER, () => resolve(readPreviewRequest(win.location.href)), { once: true });
		// Only now may the address be handed over: the page's router, starting, writes back the
		// address it started at.
		win.webkit?.messageHandlers?.kelvoPreview?.postMessage(JSON.stringify({ waiting: true }));
	});
}
