// An audio or video preview asks the program about the file before its player is given it: the
// local-file protocol answers only for a regular file (a named pipe would hold the player, and
// with it the whole page, until something wrote to it), and its "video-frames" view reads the
// frame size of the file's video streams without decoding a frame. Both players decode every
// video stream a file holds, so a file whose frames are too large to decode is refused before
// either does.
import { answerFailureMessage, failureMessage, TOO_LARGE_TO_PREVIEW } from './failure-message';
import { fitsPreview } from './picture-size';

type Fetch = (input: string, init: RequestInit) => Promise<Response>;

export type MediaPreviewResult = { ok: true } | { ok: false; error: string };

/** The frame size the program read, as it answers it: no video, or the largest frame. */
type VideoFrames = { video: null | { width: number; height: number } };

function isVideoFrames(value: unknown): value is VideoFrames {
	if (typeof value !== 'object' || value === null || !('video' in value)) return false;
	const { video } = value;
	if (video === null) return true;
	return (
		typeof video === 'object' &&
		'width' in video &&
		'height' in video &&
		Number.isInteger(video.width) &&
		Number.isInteger(video.height)
	);
}

/** Whether the media file at `fileUrl` (its local-file URL) may be played, or why not. Rejects only when `signal` aborts. */
export async function checkMediaPreview(
	fileUrl: string,
	signal: AbortSignal,
	fetchFile: Fetch = fetch
): Promise<MediaPreviewResult> {
	try {
		const response = await fetchFile(`${fileUrl}?video-frames`, { signal });
		const failed = answerFailureMessage(response);
		if (failed !== null) return { ok: false, error: failed };
		const frames: unknown = await response.json();
		if (!isVideoFrames(frames)) return { ok: false, error: failureMessage(null) };
		if (frames.video !== null && !fitsPreview(frames.video)) return { ok: false, error: TOO_LARGE_TO_PREVIEW };
		return { ok: true };
	} catch (error) {
		if (signal.aborted) throw error;
		return { ok: false, error: failureMessage(error) };
	}
}

/**
 * An attachment for a <video> element: its frames can still turn out larger than the program
 * read (a container that understates the size of a stream no parser reads), so a frame size
 * over the limit, as soon as the player reports one, calls `onTooLarge` to take the player
 * away before it plays on.
 */
export function refuseLargeFrames(onTooLarge: () => void): (video: HTMLVideoElement) => () => void {
	return (video) => {
		const check = () => {
			if (!fitsPreview({ width: video.videoWidth, height: video.videoHeight })) onTooLarge();
		};
		video.addEventListener('resize', check);
		return () => video.removeEventListener('resize', check);
	};
}
