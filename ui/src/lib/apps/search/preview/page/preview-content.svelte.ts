// What a file preview's page has read of its one file: an image's bytes, a text's head, or the
// program's word that a player may be given the file. A PDF reads its own pages (PdfPreview), so
// for it there is only the URL. Closing aborts whatever is still being read and lets go of the
// image's bytes.
import { convertFileSrc, mediaFileSrc } from '$lib/shell/file-urls';
import { TOO_LARGE_TO_PREVIEW } from '../failure-message';
import { imageSourceUrl, loadImagePreview } from '../image-file';
import { checkMediaPreview } from '../media-file';
import { loadTextPreview } from '../text-head';
import type { PreviewRequest } from './preview-request';

type Fetch = (input: string, init: RequestInit) => Promise<Response>;

export class PreviewContent {
	loading = $state(false);
	error = $state('');
	text = $state('');
	/** The file goes on past the text shown. */
	truncated = $state(false);
	/** An image's bytes, once read whole, as the page's own object URL. */
	imageUrl = $state('');
	/** The file URL a player is given, once the program has vouched for the file. */
	mediaUrl = $state('');
	/** The file under the local-file scheme, which the shell answers for this file alone. */
	readonly fileUrl: string;

	readonly #request: PreviewRequest;
	readonly #fetchFile: Fetch;
	readonly #abort = new AbortController();

	constructor(request: PreviewRequest, fetchFile: Fetch = (input, init) => fetch(input, init)) {
		this.#request = request;
		this.#fetchFile = fetchFile;
		this.fileUrl = convertFileSrc(request.path);
	}

	/** Reads what the preview shows; settles once it is shown or refused. */
	async load(): Promise<void> {
		const { kind, path } = this.#request;
		if (kind === 'pdf') return;
		const signal = this.#abort.signal;
		this.loading = true;
		try {
			if (kind === 'audio' || kind === 'video') {
				const result = await checkMediaPreview(this.fileUrl, signal, this.#fetchFile);
				if (result.ok) this.mediaUrl = mediaFileSrc(path);
				else this.error = result.error;
			} else if (kind === 'image') {
				const result = await loadImagePreview(imageSourceUrl(this.fileUrl, path), signal, this.#fetchFile);
				if (signal.aborted) return;
				if (result.ok) this.imageUrl = URL.createObjectURL(result.image);
				else this.error = result.error;
			} else {
				const result = await loadTextPreview(this.fileUrl, signal, this.#fetchFile);
				if (result.ok) {
					this.text = result.text;
					this.truncated = result.truncated;
				} else {
					this.error = result.error;
				}
			}
		} catch {
			// Aborted: the preview closed.
		} finally {
			this.loading = false;
		}
	}

	/** Takes the player away from a video whose frames turned out too large while it loaded. */
	refuseVideoFrames(): void {
		if (this.#request.kind !== 'video') return;
		this.mediaUrl = '';
		this.error = TOO_LARGE_TO_PREVIEW;
	}

	/** Stops every read and frees the image's bytes. */
	close(): void {
		this.#abort.abort();
		if (this.imageUrl !== '') URL.revokeObjectURL(this.imageUrl);
		this.imageUrl = '';
	}
}
