// The context menus and previews that the result views share: which is open, for which entry,
// and what each preview has to show. A preview answers only its latest opening; anything that
// arrives for an earlier one (closed or replaced meanwhile) is dropped, so one file's contents
// never show under another file's name. A file's contents are never read here: the shell shows
// them in a view of their own (preview-view.ts) over the dialog's body.
import { themeState } from '$lib/prefs/theme.svelte';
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
import type { PreviewTheme } from './page/preview-request';
import type { ViewHost } from './preview-placeholder';
import { previewKindOf, type PreviewKind } from './preview-kind';
import { createPreviewView, type PreviewView, type ViewRect } from './preview-view';

/** A row's pointer event: the menu opens at it, and it goes no further than the row. */
export type RowPointerEvent = Pick<
	MouseEvent,
	'clientX' | 'clientY' | 'preventDefault' | 'stopPropagation'
>;

export interface ResultPreviewsOptions {
	/** The controller's operation, which logs its own failures and never rejects. */
	openInExplorer: SearchController['openInExplorer'];
	style?: PathStyle;
	loadFolder?: (folder: string) => Promise<FolderPreviewResult>;
	previewView?: PreviewView;
	/** The theme the page shows, which a preview's view is opened in. */
	theme?: () => PreviewTheme;
}

class FilePreviewState {
	open = $state(false);
	/** Counts the openings: each one gets a view of its own. */
	opening = $state(0);
	name = $state('');
	path = $state('');
	kind = $state<PreviewKind>('unsupported');
	/** The line the preview's view gives for the title bar. */
	status = $state('');
	/** Why the preview's view was stopped; empty while it runs. */
	stopped = $state('');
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
	return {
		/** Drops whatever is in flight. */
		cancel: () => void (current += 1),
		begin: () => {
			const token = ++current;
			return { isCurrent: () => token === current };
		}
	};
}

export function createResultPreviews(options: ResultPreviewsOptions) {
	const style = options.style ?? currentPathStyle();
	const loadFolder = options.loadFolder ?? ((folder) => loadFolderEntries(folder, style));
	const view = options.previewView ?? createPreviewView();
	const theme = options.theme ?? (() => (themeState.isDarkTheme ? 'dark' : 'light'));

	const folderMenu = createFolderMenuController();
	const fileMenu = createFileMenuController();
	const filePreview = new FilePreviewState();
	const folderPreview = new FolderPreviewState();
	const folderRequests = createRequestGuard();

	const openInExplorer = (path: string) => options.openInExplorer(path);

	function openFilePreview(path: string, name: string): void {
		view.close();
		Object.assign(filePreview, {
			open: true,
			opening: filePreview.opening + 1,
			name,
			path,
			kind: previewKindOf(path),
			status: '',
			stopped: ''
		});
	}

	function closeFilePreview(): void {
		view.close();
		Object.assign(filePreview, { open: false, status: '', stopped: '' });
	}

	/** Where the dialog's placeholder puts the preview's view: over it, while it is in the page. */
	const fileContent: ViewHost = {
		show(rect: ViewRect): void {
			const { open, kind, path } = filePreview;
			if (!open || kind === 'unsupported') return;
			view.open({ path: toBackendPath(path, style), kind, theme: theme() }, rect, {
				onStatus: (text) => (filePreview.status = text),
				onStopped: (message) => Object.assign(filePreview, { status: '', stopped: message }),
				onEscape: () => handleKeydown({ key: 'Escape' }),
				// The dialog's one control around the preview's view.
				onFocusOut: () => document.querySelector<HTMLElement>('[role="dialog"] button[aria-label="Close preview"]')?.focus()
			});
		},
		place: (rect) => view.place(rect),
		hide: () => view.close(),
		focus: () => view.focus()
	};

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

	/** Escape closes every open menu and preview at once. */
	function handleKeydown(event: Pick<KeyboardEvent, 'key'>): void {
		if (event.key !== 'Escape') return;
		if (folderMenu.state.open) folderMenu.close();
		if (fileMenu.state.open) fileMenu.close();
		if (filePreview.open) closeFilePreview();
		if (folderPreview.open) closeFolderPreview();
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
		fileContent,
		openFolderPreview,
		closeFolderPreview,
		openInExplorer,
		handleKeydown
	};
}

export type ResultPreviews = ReturnType<typeof createResultPreviews>;
