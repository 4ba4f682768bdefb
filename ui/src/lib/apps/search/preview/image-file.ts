// An image preview reads the file whole before showing it, so a file too large for the
// local-file protocol to serve whole (it answers 413) is named as such instead of being pulled
// into the page a piece at a time.
import { failedStatusMessage, failureMessage, TOO_LARGE_TO_PREVIEW } from './failure-message';

type Fetch = (input: string, init: RequestInit) => Promise<Response>;

export type ImagePreviewResult = { ok: true; image: Blob } | { ok: false; error: string };

/** The image file's bytes, or why they cannot be shown. Rejects only when `signal` aborts. */
export async function loadImagePreview(
	url: string,
	signal: AbortSignal,
	fetchFile: Fetch = fetch
): Promise<ImagePreviewResult> {
	try {
		const response = await fetchFile(url, { signal });
		if (response.status === 413) return { ok: false, error: TOO_LARGE_TO_PREVIEW };
		if (!response.ok) return { ok: false, error: failedStatusMessage(response.status) };
		return { ok: true, image: await response.blob() };
	} catch (error) {
		if (signal.aborted) throw error;
		return { ok: false, error: failureMessage(error) };
	}
}
