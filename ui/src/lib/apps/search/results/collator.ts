// One collator for every name order of the search page: building a collator is far dearer than
// comparing with one, and the tree sorts thousands of names per progress batch.
export const nameCollator = new Intl.Collator();

/** Folders before files; within each group by name in the page's default locale order. */
export function compareFolderFirst(
	aIsDir: boolean,
	aName: string,
	bIsDir: boolean,
	bName: string
): number {
	if (aIsDir !== bIsDir) return aIsDir ? -1 : 1;
	return nameCollator.compare(aName, bName);
}
