// An image preview reads the file whole before showing it, so a file too large for the
// local-file protocol to serve whole (it answers 413) is named as such instead of being pulled
// into the page a piece at a time. What it read is shown only once its own bytes say what it is
// and how many pixels it decodes to in all its frames or scans, counted over all it read; an SVG
// document is drawn as a picture by the program (the protocol's "picture" view) rather than by
// the web view, whose drawing of it has no bounds.
import { answerFailureMessage, failureMessage, NOT_SUPPORTED_FOR_PREVIEW, TOO_LARGE_TO_PREVIEW } from './failure-message';
import { fitsPicturePreview, PICTURE_CONTENT_TYPES, readPictureSize } from './picture-size';
import { fileExtensionOf } from './preview-kind';

type Fetch = (input: string, init: RequestInit) => Promise<Response>;

export type ImagePreviewResult = { ok: true; image: Blob } | { ok: false; error: string };

/** Where an image preview of `path` reads its picture, given the file's local-file URL. */
export function imageSourceUrl(fileUrl: string, path: string): string {
	return fileExtensionOf(path) === 'svg' ? `${fileUrl}?picture` : fileUrl;
}

/** The picture's bytes, typed as what they are, or why they are not shown. */
function pictureOf(bytes: Uint8Array<ArrayBuffer>): ImagePreviewResult {
	const picture = readPictureSize(bytes);
	if (!picture) return { ok: false, error: NOT_SUPPORTED_FOR_PREVIEW };
	if (!fitsPicturePreview(picture)) return { ok: false, error: TOO_LARGE_TO_PREVIEW };
	return { ok: true, image: new Blob([bytes], { type: PICTURE_CONTENT_TYPES[picture.format] }) };
}

/** The image file's picture, or why it cannot be shown. Rejects only when `signal` aborts. */
export async function loadImagePreview(
	url: string,
	signal: AbortSignal,
	fetchFile: Fetch = fetch
): Promise<ImagePreviewResult> {
	try {
		const response = await fetchFile(url, { signal });
		const failed = answerFailureMessage(response);
		if (failed !== null) return { ok: false, error: failed };
		return pictureOf(new Uint8Array(await response.arrayBuffer()));
	} catch (error) {
		if (signal.aborted) throw error;
		return { ok: false, error: failureMessage(error) };
	}
}
