// A text preview shows the beginning of a file only: a match may be a log of gigabytes, and
// reading it whole would stall the page and hold all of it in memory.
import { failedStatusMessage, failureMessage } from './failure-message';

/** The most bytes of a file that a text preview reads. */
export const TEXT_PREVIEW_BYTES = 256 * 1024;

export type TextPreviewResult =
	| { ok: true; text: string; /** The file holds more than `text`. */ truncated: boolean }
	| { ok: false; error: string };

type Fetch = (input: string, init: RequestInit) => Promise<Response>;

/** The file size from "bytes 0-99/1234" or "bytes *\/1234"; null when absent or unknown. */
function totalFromContentRange(header: string | null): number | null {
	const match = header?.match(/\/(\d+)\s*$/);
	return match ? Number(match[1]) : null;
}

/**
 * At most `limit` bytes of the body, and whether the body went on. A server that ignores the
 * range sends the whole file, so the body is read as a stream and dropped past the limit.
 */
async function readAtMost(
	response: Response,
	limit: number
): Promise<{ bytes: Uint8Array; more: boolean }> {
	if (!response.body) {
		const all = new Uint8Array(await response.arrayBuffer());
		return { bytes: all.subarray(0, limit), more: all.length > limit };
	}
	const reader = response.body.getReader();
	const bytes = new Uint8Array(limit);
	let filled = 0;
	let more = false;
	try {
		for (;;) {
			const { done, value } = await reader.read();
			if (done) break;
			const taken = Math.min(value.length, limit - filled);
			bytes.set(value.subarray(0, taken), filled);
			filled += taken;
			if (taken < value.length) {
				more = true;
				break;
			}
		}
	} finally {
		if (more) await reader.cancel().catch(() => undefined);
		else reader.releaseLock();
	}
	return { bytes: bytes.subarray(0, filled), more };
}

/**
 * The beginning of a local file as text, decoded as UTF-8. When the file goes on past what was
 * read, a character cut in two at the end is left out rather than shown as a replacement sign.
 * Rejects only when `signal` aborts.
 */
export async function loadTextPreview(
	url: string,
	signal: AbortSignal,
	fetchFile: Fetch = fetch
): Promise<TextPreviewResult> {
	try {
		const response = await fetchFile(url, {
			headers: { Range: `bytes=0-${TEXT_PREVIEW_BYTES - 1}` },
			signal
		});
		const total = totalFromContentRange(response.headers.get('Content-Range'));
		// A range of an empty file has no byte to answer with.
		if (response.status === 416 && total === 0) return { ok: true, text: '', truncated: false };
		if (!response.ok) return { ok: false, error: failedStatusMessage(response.status) };
		const { bytes, more } = await readAtMost(response, TEXT_PREVIEW_BYTES);
		const truncated = more || (total !== null && total > bytes.length);
		const text = new TextDecoder('utf-8').decode(bytes, { stream: truncated });
		return { ok: true, text, truncated };
	} catch (error) {
		if (signal.aborted) throw error;
		return { ok: false, error: failureMessage(error) };
	}
}
