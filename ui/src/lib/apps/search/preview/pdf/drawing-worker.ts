// The PDF library's drawing worker, as a worker of our own. The library hands it each image the
// parsing worker decoded, as a picture (an ImageBitmap) copied over in the message. This web view
// copies such a picture, one made in another worker, as an empty one, and the page is drawn
// without it; a picture the drawing worker is given outright arrives whole. So each picture goes
// as a copy made here and given over, and the library keeps its own.
import rendererUrl from 'pdfjs-dist/build/pdf.renderer.min.mjs?url';
import { OBJECT_PLACES, type LibraryMessage } from './library-messages';

/** A copy of the picture that can be given over, or null when it has none to copy (it was given over itself). */
function copyOf(picture: ImageBitmap): ImageBitmap | null {
	if (picture.width === 0 || picture.height === 0) return null;
	const canvas = new OffscreenCanvas(picture.width, picture.height);
	canvas.getContext('2d')?.drawImage(picture, 0, 0);
	return canvas.transferToImageBitmap();
}

/** `message` with the picture of the image it carries replaced by a copy to give over, or null. */
function withPictureCopy(message: unknown): { message: LibraryMessage; picture: ImageBitmap } | null {
	const { action, data } = (message ?? {}) as LibraryMessage;
	const places = typeof action === 'string' ? OBJECT_PLACES[action] : undefined;
	if (!places || !Array.isArray(data) || data[places.kind] !== 'Image') return null;
	const image = data[places.data] as { bitmap?: unknown } | null;
	if (!(image?.bitmap instanceof ImageBitmap)) return null;
	const picture = copyOf(image.bitmap);
	if (!picture) return null;
	const copied = [...data];
	copied[places.data] = { ...image, bitmap: picture };
	return { message: { ...(message as LibraryMessage), data: copied }, picture };
}

export class DrawingWorker extends Worker {
	constructor() {
		super(rendererUrl, { type: 'module' });
	}

	override postMessage(message: unknown, options?: Transferable[] | StructuredSerializeOptions): void {
		const transfer = (Array.isArray(options) ? options : options?.transfer) ?? [];
		const copy = withPictureCopy(message);
		if (copy) super.postMessage(copy.message, [copy.picture, ...transfer]);
		else super.postMessage(message, transfer);
	}
}
