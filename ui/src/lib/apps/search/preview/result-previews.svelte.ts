// The context menus and previews that the result views share: which is open, for which entry,
// and what each preview has loaded. A preview answers only its latest opening; anything that
// arrives for an earlier one (closed or replaced meanwhile) is dropped, so one file's contents
// never show under another file's name.
import { convertFileSrc, mediaFileSrc } from '$lib/shell/file-urls';
import type { SearchController } from '../controller/search-state';
import type { SearchResult } from '../results/search-result';
import { currentPathStyle, toBackendPath, type PathStyle } from '../form/paths';
import { loadFolderEntries, type FolderPreviewResult } from './folder-entries';
import {
	createFileMenuController,
	createFolderMenuController,
	type FileMenuHandlers,
	type FolderMenuHandlers,
	type MenuTarget
} from './menu-controller.svelte';
import { previewKindOf, type PreviewKind } from './preview-kind';
import { TOO_LARGE_TO_PREVIEW } from './failure-message';
import { imageSourceUrl, loadImagePreview } from './image-file';
import { checkMediaPreview } from './media-file';
import { loadTextPreview } from './text-head';

/** A row's pointer event: the menu opens at it, and it goes no further than the row. */
export type RowPointerEvent = Pick<
	MouseEvent,
	'clientX' | 'clientY' | 'preventDefault' | 'stopPropagation'
>;

export interface ResultPreviewsOptions {
	/** The controller's operation, which logs its own failures and never rejects. */
	openInExplorer: SearchController['openInExplorer'];
	style?: PathStyle;
	fetchFile?: (input: string, init: RequestInit) => Promise<Response>;
	loadFolder?: (folder: string) => Promise<FolderPreviewResult>;
}

class FilePreviewState {
	open = $state(false);
	name = $state('');
	path = $state('');
	kind = $state<PreviewKind>('unsupported');
	url = $state('');
	text = $state('');
	/** The file goes on past the text shown. */
	truncated = $state(false);
	/** An image's bytes, once read whole, as the page's own object URL. */
	imageUrl = $state('');
	loading = $state(false);
	error = $state('');
}

class FolderPreviewState {
	open = $state(false);
	path = $state('');
	name = $state('');
	loading = $state(false);
	error = $state('');
	entries = $state.raw<readonly SearchResult[]>([]);
}

/** Makes each opening of a preview its own request, so only the latest one may answer. */
function createRequestGuard() {
	let current = 0;
	let abort: AbortController | null = null;
	/** Drops whatever is in flight. */
	const cancel = () => {
		current += 1;
		abort?.abort();
		abort = null;
	};
	const begin = () => {
		cancel();
		const token = current;
		abort = new AbortController();
		return { signal: abort.signal, isCurrent: () => token === current };
	};
	return { cancel, begin };
}

/** The one object URL a preview shows at a time; releasing it frees the bytes it holds. */
function createObjectUrlHolder() {
	let held = '';
	return {
		hold(blob: Blob): string {
			held = URL.createObjectURL(blob);
			return held;
		},
		release(): void {
			if (held !== '') URL.revokeObjectURL(held);
			held = '';
		}
	};
}

export function createResultPreviews(options: ResultPreviewsOptions) {
	const style = options.style ?? currentPathStyle();
	const fetchFile = options.fetchFile ?? ((input, init) => fetch(input, init));
	const loadFolder = options.loadFolder ?? ((folder) => loadFolderEntries(folder, style));

	const folderMenu = createFolderMenuController();
	const fileMenu = createFileMenuController();
	const filePreview = new FilePreviewState();
	const folderPreview = new FolderPreviewState();
	const fileRequests = createRequestGuard();
	const images = createObjectUrlHolder();
	const folderRequests = createRequestGuard();

	const openInExplorer = (path: string) => options.openInExplorer(path);

	async function openFilePreview(path: string, name: string): Promise<void> {
		const request = fileRequests.begin();
		images.release();
		Object.assign(filePreview, {
			open: true,
			name,
			path,
			kind: previewKindOf(path),
			url: '',
			text: '',
			truncated: false,
			imageUrl: '',
			loading: false,
			error: ''
		});
		if (filePreview.kind === 'unsupported') return;
		const file = toBackendPath(path, style);
		const isMedia = filePreview.kind === 'audio' || filePreview.kind === 'video';
		const fileUrl = convertFileSrc(file);
		// A player is given its file only once the program has vouched for it.
		filePreview.url = isMedia ? '' : fileUrl;
		if (filePreview.kind === 'pdf') return;

		filePreview.loading = true;
		try {
			if (isMedia) {
				const result = await checkMediaPreview(fileUrl, request.signal, fetchFile);
				if (!request.isCurrent()) return;
				if (result.ok) filePreview.url = mediaFileSrc(file);
				else filePreview.error = result.error;
				return;
			}
			if (filePreview.kind === 'image') {
				const source = imageSourceUrl(filePreview.url, path);
				const result = await loadImagePreview(source, request.signal, fetchFile);
				if (!request.isCurrent()) return;
				if (result.ok) filePreview.imageUrl = images.hold(result.image);
				else filePreview.error = result.error;
				return;
			}
			const result = await loadTextPreview(filePreview.url, request.signal, fetchFile);
			if (!request.isCurrent()) return;
			if (result.ok) {
				filePreview.text = result.text;
				filePreview.truncated = result.truncated;
			} else {
				filePreview.error = result.error;
			}
		} catch {
			// Aborted: a later opening or a close owns the preview now.
		} finally {
			if (request.isCurrent()) filePreview.loading = false;
		}
	}

	/** Takes the player away from a video whose frames turned out too large while it loaded. */
	function refuseVideoFrames(): void {
		if (!filePreview.open || filePreview.kind !== 'video') return;
		Object.assign(filePreview, { url: '', loading: false, error: TOO_LARGE_TO_PREVIEW });
	}

	function closeFilePreview(): void {
		fileRequests.cancel();
		images.release();
		Object.assign(filePreview, {
			open: false,
			text: '',
			truncated: false,
			imageUrl: '',
			error: '',
			url: '',
			loading: false
		});
	}

	async function openFolderPreview(path: string, name: string): Promise<void> {
		const request = folderRequests.begin();
		Object.assign(folderPreview, { open: true, path, name, loading: true, error: '', entries: [] });
		const result = await loadFolder(path);
		if (!request.isCurrent()) return;
		if (result.ok) folderPreview.entries = result.entries;
		else folderPreview.error = result.error;
		folderPreview.loading = false;
	}

	function closeFolderPreview(): void {
		folderRequests.cancel();
		Object.assign(folderPreview, { open: false, error: '', loading: false, entries: [] });
	}

	function openFolderMenu(event: RowPointerEvent, path: string, name: string): void {
		event.preventDefault();
		event.stopPropagation();
		fileMenu.close();
		folderMenu.open(event, { path, name });
	}

	function openFileMenu(event: RowPointerEvent, path: string, name: string): void {
		event.preventDefault();
		event.stopPropagation();
		folderMenu.close();
		fileMenu.open(event, { path, name });
	}

	function closeMenus(): void {
		folderMenu.close();
		fileMenu.close();
	}

	const folderHandlers: FolderMenuHandlers = {
		onPreviewFolder: (target: MenuTarget) => openFolderPreview(target.path, target.name),
		onOpenInExplorer: (target: MenuTarget) => openInExplorer(target.path)
	};
	const fileHandlers: FileMenuHandlers = {
		onPreviewFile: (target: MenuTarget) => openFilePreview(target.path, target.name),
		onOpenInExplorer: (target: MenuTarget) => openInExplorer(target.path)
	};

	return {
		folderMenu,
		fileMenu,
		filePreview: filePreview as Readonly<FilePreviewState>,
		folderPreview: folderPreview as Readonly<FolderPreviewState>,
		openFolderMenu,
		openFileMenu,
		closeMenus,
		/** Only the folder menu's own items act. */
		async chooseFolderMenuItem(id: string): Promise<void> {
			if (id !== 'preview-folder' && id !== 'open-in-explorer') return;
			await folderMenu.select(id, folderHandlers);
		},
		/** Only the file menu's own items act. */
		async chooseFileMenuItem(id: string): Promise<void> {
			if (id !== 'preview-file' && id !== 'open-in-explorer') return;
			await fileMenu.select(id, fileHandlers);
		},
		openFilePreview,
		closeFilePreview,
		refuseVideoFrames,
		openFolderPreview,
		closeFolderPreview,
		openInExplorer,
		/** Escape closes every open menu and preview at once. */
		handleKeydown(event: Pick<KeyboardEvent, 'key'>): void {
			if (event.key !== 'Escape') return;
			if (folderMenu.state.open) folderMenu.close();
			if (fileMenu.state.open) fileMenu.close();
			if (filePreview.open) closeFilePreview();
			if (folderPreview.open) closeFolderPreview();
		}
	};
}

export type ResultPreviews = ReturnType<typeof createResultPreviews>;
