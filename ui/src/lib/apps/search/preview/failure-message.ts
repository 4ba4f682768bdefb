/** A file the preview will not read whole, or not more of. */
export const TOO_LARGE_TO_PREVIEW = 'This file is too large to preview.';

/** What a preview shows for a failure: its own message, or a fixed text when it has none. */
export function failureMessage(error: unknown): string {
	return error instanceof Error && error.message !== '' ? error.message : 'Failed to load preview';
}

/** What a preview shows for a file the local-file protocol answered with a failing status. */
export function failedStatusMessage(status: number): string {
	return `Failed to read file (${status})`;
}
