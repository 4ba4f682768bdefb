// A PDF preview reads its file by byte ranges through the local-file protocol, so a large
// document shows its first page after reading a few of its pieces, and a file too large to be
// answered whole can still be shown. The protocol may answer a long range in part (its
// Content-Range says how much), so a range is asked for again from where an answer ends.
import { failedStatusMessage } from '../failure-message';

type Fetch = (input: string, init: RequestInit) => Promise<Response>;

export class PdfReadError extends Error {}

class EmptyFile extends Error {}

/** "bytes 0-99/1234" → { first: 0, last: 99, total: 1234 }; null when absent or malformed. */
export function parseContentRange(header: string | null): { first: number; last: number; total: number } | null {
	const match = header?.match(/^\s*bytes\s+(\d+)-(\d+)\/(\d+)\s*$/);
	if (!match) return null;
	const [first, last, total] = match.slice(1).map(Number);
	return last >= first && total > last ? { first, last, total } : null;
}

/** One answer of the file from byte `first` on: the bytes given, and where they sit in the file. */
async function fetchFrom(
	url: string,
	first: number,
	last: number,
	signal: AbortSignal,
	fetchFile: Fetch
): Promise<{ bytes: Uint8Array; first: number; total: number }> {
	const response = await fetchFile(url, { headers: { Range: `bytes=${first}-${last}` }, signal });
	if (response.status === 416 && response.headers.get('Content-Range')?.trim() === 'bytes */0') {
		throw new EmptyFile();
	}
	if (response.status !== 206) throw new PdfReadError(failedStatusMessage(response.status));
	const range = parseContentRange(response.headers.get('Content-Range'));
	if (!range || range.first !== first) throw new PdfReadError('The file was answered without its byte range');
	const bytes = new Uint8Array(await response.arrayBuffer());
	if (bytes.length !== range.last - range.first + 1) throw new PdfReadError('The file changed while it was read');
	return { bytes, first, total: range.total };
}

/**
 * The file's size and its first bytes (at most `length`): what a document is opened with. An
 * empty file has no byte to answer a range with, and gives none.
 */
export async function fetchPdfHead(
	url: string,
	length: number,
	signal: AbortSignal,
	fetchFile: Fetch = fetch
): Promise<{ size: number; head: Uint8Array }> {
	try {
		const first = await fetchFrom(url, 0, length - 1, signal, fetchFile);
		return { size: first.total, head: first.bytes };
	} catch (error) {
		if (error instanceof EmptyFile) return { size: 0, head: new Uint8Array(0) };
		throw error;
	}
}

/** Bytes `begin` up to (not including) `end` of a file of `size` bytes. */
export async function fetchPdfRange(
	url: string,
	begin: number,
	end: number,
	size: number,
	signal: AbortSignal,
	fetchFile: Fetch = fetch
): Promise<Uint8Array> {
	const out = new Uint8Array(end - begin);
	for (let at = begin; at < end; ) {
		const part = await fetchFrom(url, at, end - 1, signal, fetchFile);
		if (part.total !== size) throw new PdfReadError('The file changed while it was read');
		out.set(part.bytes.subarray(0, end - at), at - begin);
		at += part.bytes.length;
	}
	return out;
}
