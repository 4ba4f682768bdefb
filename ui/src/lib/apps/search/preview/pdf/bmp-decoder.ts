// Installed in the parsing worker before the PDF library. An image wider or taller than a canvas
// may be (32,767 pixels) is made smaller by the library before it is sent: it writes the decoded
// image out as a BMP file, has that decoded into a picture, and draws the picture smaller in
// steps. With no ImageDecoder, which this web view lacks, it decodes the file through a Blob, and
// this web view keeps a Blob's bytes in another process: for a JPEG of 40,000 × 512 pixels, 0.4 s
// went to storing its 61 MB BMP file and 4 s to decoding it (2.5 s of them to reading it back),
// most of the time the page took to draw. So the library is given an ImageDecoder of its own BMP
// files, which makes the picture from the bytes where they are. It reads no other kind of file,
// so the library goes on decoding the images of a document itself.
import { bmpPixels } from './bmp-pixels';

const BMP = 'image/bmp';

/** The part of the web's ImageDecoder the library uses, for BMP files only. */
class BmpDecoder {
	static isTypeSupported(type: string): Promise<boolean> {
		return Promise.resolve(type === BMP);
	}

	#file: Uint8Array | null;

	constructor({ data }: { data: ArrayBuffer | ArrayBufferView }) {
		this.#file = ArrayBuffer.isView(data) ? new Uint8Array(data.buffer, data.byteOffset, data.byteLength) : new Uint8Array(data);
	}

	async decode(): Promise<{ image: ImageBitmap }> {
		const pixels = this.#file && bmpPixels(this.#file);
		this.#file = null;
		// The library then decodes the file as it would have without this decoder.
		if (!pixels) throw new Error('Not a BMP file the PDF library writes');
		return { image: await createImageBitmap(new ImageData(pixels.rgba, pixels.width, pixels.height)) };
	}

	close(): void {
		this.#file = null;
	}
}

const scope = self as unknown as { ImageDecoder?: unknown };
scope.ImageDecoder ??= BmpDecoder;
