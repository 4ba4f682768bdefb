// The search application's shared state and the run bookkeeping that the controller and the
// progress channel pass between them. Types only (and the result cap), so views can build
// against them without pulling in the controller.

import type { DriveKeyOf } from '../drive-key-of';
import type { SearchForm } from '../form/search-form';
import type { CompletionPayload, ProgressPayload, ProgressWorkerPort } from '../progress/messages';
import type { SearchResult } from '../results/search-result';

/** The cap on `results` in every mode, the `limit` of every run and the budget of intent scans. */
export const maxResults = 10000;

export type LayoutMode = 'default' | 'focus' | 'group';
export type RunMode = 'streaming' | 'batch';
export type RowKind = 'dir' | 'file';

/** A set of tree paths; every member maps to true. Replaced whole, never edited in place. */
export type FolderSet = Readonly<Record<string, true>>;

/**
 * The one record the builder panel and the results views draw from. Large or often replaced
 * members (results, the folder maps) are replaced whole rather than edited, so they can be held
 * raw instead of behind a deep proxy; `searchForm` has a reactive field per key, and the shown
 * drive counts are deep.
 */
export interface SearchState {
	searchForm: SearchForm;
	showAdvanced: boolean;
	enforceFolderScopeValidation: boolean;
	results: readonly SearchResult[];
	searching: boolean;
	searched: boolean;
	searchStatus: string;
	availableRoots: readonly string[];
	openDirectories: Readonly<Record<string, boolean>>;
	driveScanCounts: Record<string, number>;
	displayedDriveScanCounts: Record<string, number>;
	driveScanOrder: readonly string[];
	streamingEnabled: boolean;
	intentEnabled: boolean;
	layoutMode: LayoutMode;
	scanningFolders: FolderSet;
	intentKnownFolders: FolderSet;
	intentScannedFolders: FolderSet;
	intentLoadingFolders: FolderSet;
	intentEmptyFolders: FolderSet;
	intentFocusedFolder: string | null;
	focusedFolderPath: string | null;
	streamTruncated: boolean;
	activeRunMode: RunMode | null;
	activeRunId: number;
	searchStartedAtMs: number | null;
	searchElapsedMs: number;
	lastSearchDurationMs: number | null;
}

/** Lives as long as the controller: the worker, the pending completion waits, the counter animations. */
export interface SearchRuntime {
	streamWorkerRef: { current: ProgressWorkerPort | null };
	/** Run number → the function that settles the wait for that run's "completed". */
	streamCompletionResolvers: Map<number, () => void>;
	/** Drive key → the function that stops that drive's counter animation. */
	driveCountAnimationCancels: Map<string, () => void>;
	/**
	 * The current run's lookup of a folder's drive among its targets and the listed drive roots (a
	 * POSIX drive is the longest root holding the path).
	 */
	runDriveKeys: DriveKeyOf;
}

/** The run timer over one repeating 100 ms interval. */
export interface RunTimer {
	start(): void;
	stop(): void;
	clear(): void;
}

/** What a streaming or batch run hands to the progress channel for its messages and its wait. */
export interface RunContext {
	getActiveRunId(): number;
	getStreamWorker(): ProgressWorkerPort | null;
	streamCompletionResolvers: Map<number, () => void>;
	applyStreamingProgress(payload: ProgressPayload, streaming: boolean): void;
	applyCompleted(payload: CompletionPayload): void;
	maxResults: number;
}

/** What `createSearchController` returns: the state and every operation the views call. */
export interface SearchController {
	state: SearchState;
	/** Resolves when the run has ended or was superseded. */
	search(): Promise<void>;
	stopSearch(): Promise<void>;
	clearSearchResults(): void;
	resetSearchForm(): void;
	applyDefaultExcludedFoldersIfEmpty(): void;
	ensureDriveScopeSelection(): void;
	normalizeExtensionInput(): void;
	togglePopularExtension(extension: string): void;
	removeExtensionToken(extension: string): void;
	removeScopeFolder(folder: string): void;
	removeExcludedFolder(folder: string): void;
	pickScopeFolders(): Promise<void>;
	pickExcludedFolders(): Promise<void>;
	isFolderScanning(path: string): boolean;
	isFolderEmpty(path: string): boolean;
	toggleDirectory(path: string, depth: number): Promise<void>;
	focusFolder(path: string | null): Promise<void>;
	displayPath(path: string): string;
	/** A class giving a tree row its left indent. */
	rowIndentClass(depth: number, kind: RowKind): string;
	/** Never rejects: a failure is written to the console. */
	openInExplorer(path: string): Promise<void>;
}
