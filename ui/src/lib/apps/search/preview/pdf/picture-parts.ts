// The parts in which a picture too large to be drawn whole is drawn (large-picture-drawing.ts
// says why): its source rectangle cut into columns and rows of about PART_SIDE pixels or fewer,
// each drawn to its share of the destination. The cuts fall on whole pixels of the destination,
// so neighbouring parts neither overlap nor leave a seam between them.

/** About the most pixels a part spans in the picture, across or down. */
export const PART_SIDE = 16_384;

/** x, y, width and height. */
export type Rect = readonly [number, number, number, number];

/** A part: where in the picture, and where on the canvas. */
export interface Part {
	source: Rect;
	target: Rect;
}

/** A span of the picture and its span on the canvas, cut where the canvas's pixels begin. */
function cuts(from: number, length: number, to: number, toLength: number): [number, number, number, number][] {
	const count = Math.ceil(length / PART_SIDE);
	const scale = length / toLength;
	const spans: [number, number, number, number][] = [];
	let at = 0;
	for (let i = 1; i <= count; i++) {
		const end = i === count ? toLength : Math.round((i * toLength) / count);
		if (end > at) spans.push([from + at * scale, (end - at) * scale, to + at, end - at]);
		at = end;
	}
	return spans;
}

/** The parts of drawing `source` of the picture to `target` on a canvas. */
export function pictureParts(source: Rect, target: Rect): Part[] {
	const [sx, sy, sw, sh] = source;
	const [tx, ty, tw, th] = target;
	const parts: Part[] = [];
	for (const [rowFrom, rowLength, rowTo, rowToLength] of cuts(sy, sh, ty, th)) {
		for (const [columnFrom, columnLength, columnTo, columnToLength] of cuts(sx, sw, tx, tw)) {
			parts.push({
				source: [columnFrom, rowFrom, columnLength, rowLength],
				target: [columnTo, rowTo, columnToLength, rowToLength]
			});
		}
	}
	return parts;
}
