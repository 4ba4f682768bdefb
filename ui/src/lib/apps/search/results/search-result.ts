// The record every search answers with, as the back end writes it: the tree, the groups, the
// previews, the progress messages and the controller all build on it.

/** One match, as the back end writes it. */
export interface SearchResult {
	name: string;
	path: string;
	is_dir: boolean;
	size: number;
	/** Whole Unix seconds as a decimal text. */
	modified: string;
}
