// The lists a run hands the views only grow while it runs, so a view built from one list can take
// in just what the next adds.

/** Whether `list` holds every item of `earlier`, the same ones in the same places: it only grew. */
export function grewFrom<T>(list: readonly T[], earlier: readonly T[]): boolean {
	return list.length >= earlier.length && earlier.every((item, i) => list[i] === item);
}
