// A media element taken out of the page keeps its player, with the file open and its decoding
// threads, until the element is collected. Stopped and emptied as it goes, it lets them go at once.

/** An attachment for an <audio> or <video> element: on removal, stops it and drops its source. */
export function releaseMedia(media: HTMLMediaElement): () => void {
	return () => {
		media.pause();
		media.removeAttribute('src');
		media.load();
	};
}
