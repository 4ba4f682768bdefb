// The page's only persisted state: a few keys in the web view's local storage. Every reader of
// a stored value goes through the functions here, so the fall-backs and the rules that join the
// search modes are written once.
import { isAppId, type AppId } from '$lib/apps/app-ids';

export const STORAGE_KEYS = {
	streaming: 'kelvo-search-streaming-enabled',
	intent: 'kelvo-search-intent-enabled',
	layout: 'kelvo-search-layout-mode',
	theme: 'kelvo-search-theme-preference',
	activeApp: 'kelvo-active-app-tab',
	obsoleteBackendMode: 'kelvo-search-backend-mode'
} as const;

export const LAYOUT_MODES = ['default', 'focus', 'group'] as const;
export type LayoutMode = (typeof LAYOUT_MODES)[number];

export const THEME_PREFERENCES = ['dark', 'light', 'system'] as const;
export type ThemePreference = (typeof THEME_PREFERENCES)[number];

export interface SearchModes {
	streamingEnabled: boolean;
	intentEnabled: boolean;
	layoutMode: LayoutMode;
}

/** The stored texts of the three search modes, null where a key is missing. */
export interface StoredSearchModes {
	streaming: string | null;
	intent: string | null;
	layout: string | null;
}

type Stored = string | null | undefined;

/** Streaming is on unless explicitly switched off. */
export function readStreamingEnabled(stored: Stored): boolean {
	return stored !== '0' && stored !== 'false';
}

/** Intent is off unless explicitly switched on. */
export function readIntentEnabled(stored: Stored): boolean {
	return stored === '1' || stored === 'true';
}

export function readLayoutMode(stored: Stored): LayoutMode {
	return stored === 'focus' || stored === 'group' ? stored : 'default';
}

export function readThemePreference(stored: Stored): ThemePreference | null {
	return (THEME_PREFERENCES as readonly Stored[]).includes(stored) ? (stored as ThemePreference) : null;
}

export function readActiveApp(stored: Stored): AppId | null {
	return isAppId(stored) ? stored : null;
}

/**
 * The search modes as restored from their stored texts: intent never in the group layout, and
 * streaming never while intent is on (both off is batch mode).
 */
export function restoreSearchModes(stored: StoredSearchModes): SearchModes {
	const layoutMode = readLayoutMode(stored.layout);
	const intentEnabled = layoutMode !== 'group' && readIntentEnabled(stored.intent);
	const streamingEnabled = !intentEnabled && readStreamingEnabled(stored.streaming);
	return { streamingEnabled, intentEnabled, layoutMode };
}

function storage(): Storage | null {
	try {
		return typeof localStorage === 'undefined' ? null : localStorage;
	} catch {
		return null; // storage denied to this origin
	}
}

export function readPreference(key: string): string | null {
	try {
		return storage()?.getItem(key) ?? null;
	} catch {
		return null;
	}
}

/** Writes one key; a store that refuses (full, denied) loses the value, as a missing one. */
export function writePreference(key: string, value: string): void {
	try {
		storage()?.setItem(key, value);
	} catch {
		// the preference is simply not kept
	}
}

export function removePreference(key: string): void {
	try {
		storage()?.removeItem(key);
	} catch {
		// nothing to remove from a store we cannot reach
	}
}

export function readStoredSearchModes(): StoredSearchModes {
	return {
		streaming: readPreference(STORAGE_KEYS.streaming),
		intent: readPreference(STORAGE_KEYS.intent),
		layout: readPreference(STORAGE_KEYS.layout)
	};
}

export const flagText = (enabled: boolean): '1' | '0' => (enabled ? '1' : '0');
