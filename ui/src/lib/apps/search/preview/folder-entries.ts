import { invoke } from '$lib/shell/bridge';
import type { SearchResult } from '../results/search-result';
import { currentPathStyle, toBackendPath, type PathStyle } from '../form/paths';
import { compareFolderFirst } from '../results/collator';

/** The most entries a folder preview lists. */
export const FOLDER_PREVIEW_LIMIT = 500;
const FOLDER_PREVIEW_THREADS = 4;

export type FolderPreviewResult =
	| { ok: true; entries: SearchResult[] }
	| { ok: false; error: string };

interface FolderBatchAnswer {
	entries: SearchResult[];
}

export function sortFolderEntries(entries: readonly SearchResult[]): SearchResult[] {
	return [...entries].sort((a, b) => compareFolderFirst(a.is_dir, a.name, b.is_dir, b.name));
}

/**
 * The direct entries of a folder, folders first: a one-level folder batch without filters,
 * where every entry matches. The folder may be a tree key, which the back end would read
 * relative to its own working folder, so it goes as an absolute path.
 */
export async function loadFolderEntries(
	folder: string,
	style: PathStyle = currentPathStyle(),
	call: typeof invoke = invoke
): Promise<FolderPreviewResult> {
	try {
		const answer = await call<FolderBatchAnswer>('search_folder_batch', {
			query: { filters: [] },
			folders: [toBackendPath(folder, style)],
			limit: FOLDER_PREVIEW_LIMIT,
			threadLimit: FOLDER_PREVIEW_THREADS
		});
		return { ok: true, entries: sortFolderEntries(answer.entries) };
	} catch (error) {
		// The back end rejects with a plain text, which the preview does not show.
		const message = error instanceof Error && error.message !== '' ? error.message : '';
		return { ok: false, error: message || 'Failed to load folder preview' };
	}
}
