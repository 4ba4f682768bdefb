// Installed in the parsing worker before the PDF library. This web view draws a picture wider or
// taller than 32,767 pixels wrongly when it is drawn whole, scaled: past its 32,767th column (or
// row) it repeats that one (a JPEG of 40,000 × 512 pixels lost its last fifth so), while a part of
// it is drawn right, however wide. The library draws such a picture whole once, as it makes it
// smaller (see bmp-decoder.ts); every picture that large is drawn here in parts instead.
import { pictureParts, type Rect } from './picture-parts';

const LARGEST_WHOLE_SIDE = 32_767;

type DrawImage = (this: OffscreenCanvasRenderingContext2D, image: CanvasImageSource, ...place: number[]) => void;

const context = OffscreenCanvasRenderingContext2D.prototype as unknown as { drawImage: DrawImage };
const drawWhole = context.drawImage;

/** The source and target of a drawing, from any of drawImage's three forms. */
function rectangles(image: ImageBitmap, place: number[]): { source: Rect; target: Rect } {
	const whole: Rect = [0, 0, image.width, image.height];
	if (place.length === 2) return { source: whole, target: [place[0], place[1], image.width, image.height] };
	if (place.length === 4) return { source: whole, target: [place[0], place[1], place[2], place[3]] };
	return { source: [place[0], place[1], place[2], place[3]], target: [place[4], place[5], place[6], place[7]] };
}

context.drawImage = function (image, ...place) {
	const large = image instanceof ImageBitmap && Math.max(image.width, image.height) > LARGEST_WHOLE_SIDE;
	if (!large || ![2, 4, 8].includes(place.length)) {
		drawWhole.call(this, image, ...place);
		return;
	}
	const { source, target } = rectangles(image, place);
	for (const part of pictureParts(source, target)) drawWhole.call(this, image, ...part.source, ...part.target);
};
