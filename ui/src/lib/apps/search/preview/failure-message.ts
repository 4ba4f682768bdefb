/** A file the preview will not read whole, or not more of, or whose picture is too large to decode. */
export const TOO_LARGE_TO_PREVIEW = 'This file is too large to preview.';

/** A file of no kind the preview shows, by its name or, for a picture, by its contents. */
export const NOT_SUPPORTED_FOR_PREVIEW = 'This file type is not supported for preview yet.';

/** What a preview shows for a failure: its own message, or a fixed text when it has none. */
export function failureMessage(error: unknown): string {
	return error instanceof Error && error.message !== '' ? error.message : 'Failed to load preview';
}

/** What a preview shows for a file the local-file protocol answered with a failing status. */
export function failedStatusMessage(status: number): string {
	return `Failed to read file (${status})`;
}

/**
 * What a preview shows for an answer of the local-file protocol that brings nothing to show: a
 * file too large to read whole (413) or another failing status. Null for a good answer.
 */
export function answerFailureMessage(response: Response): string | null {
	if (response.status === 413) return TOO_LARGE_TO_PREVIEW;
	return response.ok ? null : failedStatusMessage(response.status);
}
