// The two context menus of the result views: where each is open and for which entry.
import { platform } from '$lib/shell/bridge';

export interface MenuItem<Id extends string = string> {
	id: Id;
	label: string;
}

/** The entry a menu was opened for: its path as the row holds it, and its name. */
export interface MenuTarget {
	path: string;
	name: string;
}

export interface MenuState {
	open: boolean;
	/** The pointer position in window pixels. */
	x: number;
	y: number;
	target: MenuTarget | null;
}

/** The pointer event a menu opens at. */
export type MenuPointerEvent = Pick<MouseEvent, 'clientX' | 'clientY' | 'preventDefault'>;

export type FolderMenuId = 'preview-folder' | 'open-in-explorer';
export type FileMenuId = 'preview-file' | 'open-in-explorer';

type Action = (target: MenuTarget) => unknown;

export interface FolderMenuHandlers {
	onPreviewFolder: Action;
	onOpenInExplorer: Action;
}

export interface FileMenuHandlers {
	onPreviewFile: Action;
	onOpenInExplorer: Action;
}

export interface MenuController<Handlers> {
	readonly state: MenuState;
	open(event: MenuPointerEvent, target: MenuTarget): void;
	close(): void;
	/** Closes the menu before the chosen action runs. */
	select(id: string, handlers: Handlers): Promise<void>;
}

/** The file manager's name as the desktop knows it. */
export function openInFileManagerLabel(): string {
	return platform() === 'windows' ? 'Open in Explorer' : 'Open in File Manager';
}

export function folderMenuItems(): MenuItem<FolderMenuId>[] {
	return [
		{ id: 'preview-folder', label: 'Preview' },
		{ id: 'open-in-explorer', label: openInFileManagerLabel() }
	];
}

export function fileMenuItems(): MenuItem<FileMenuId>[] {
	return [
		{ id: 'preview-file', label: 'Preview' },
		{ id: 'open-in-explorer', label: openInFileManagerLabel() }
	];
}

function createMenuController<Handlers>(
	act: (id: string, target: MenuTarget, handlers: Handlers) => unknown
): MenuController<Handlers> {
	const state = $state<MenuState>({ open: false, x: 0, y: 0, target: null });

	const close = () => {
		state.open = false;
		state.target = null;
	};

	return {
		state,
		open(event, target) {
			// The web view's own menu would cover ours.
			event.preventDefault();
			state.open = true;
			state.x = event.clientX;
			state.y = event.clientY;
			state.target = target;
		},
		close,
		async select(id, handlers) {
			const target = state.target;
			close();
			if (!target) return;
			await act(id, target, handlers);
		}
	};
}

export function createFolderMenuController(): MenuController<FolderMenuHandlers> {
	return createMenuController<FolderMenuHandlers>((id, target, handlers) =>
		id === 'preview-folder' ? handlers.onPreviewFolder(target) : handlers.onOpenInExplorer(target)
	);
}

export function createFileMenuController(): MenuController<FileMenuHandlers> {
	return createMenuController<FileMenuHandlers>((id, target, handlers) =>
		id === 'preview-file' ? handlers.onPreviewFile(target) : handlers.onOpenInExplorer(target)
	);
}
