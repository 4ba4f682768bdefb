// The search modes and the active application, as the window shell owns them: every change is
// stored and announced on the window, where the search controller keeps its own copies.
import { setActiveApp, appStore } from '$lib/apps/app-store.svelte';
import { isAppId } from '$lib/apps/app-ids';
import {
	STORAGE_KEYS,
	flagText,
	readActiveApp,
	readPreference,
	readStoredSearchModes,
	removePreference,
	restoreSearchModes,
	writePreference,
	type LayoutMode,
	type SearchModes
} from '$lib/prefs/preferences';

export const searchModes = $state<SearchModes>({
	streamingEnabled: true,
	intentEnabled: false,
	layoutMode: 'default'
});

function announce(type: string, detail?: unknown): void {
	window.dispatchEvent(new CustomEvent(type, { detail }));
}

export function applySearchModes(streamingEnabled: boolean, intentEnabled: boolean): void {
	searchModes.streamingEnabled = streamingEnabled;
	searchModes.intentEnabled = intentEnabled;
	writePreference(STORAGE_KEYS.streaming, flagText(streamingEnabled));
	writePreference(STORAGE_KEYS.intent, flagText(intentEnabled));
	announce('kelvo-streaming-mode-changed', { enabled: streamingEnabled });
	announce('kelvo-intent-mode-changed', { enabled: intentEnabled });
}

export function setStreamingMode(enabled: boolean): void {
	applySearchModes(enabled, enabled ? false : searchModes.intentEnabled);
}

export function setIntentMode(enabled: boolean): void {
	if (searchModes.layoutMode === 'group' && enabled) {
		applySearchModes(searchModes.streamingEnabled, false);
		return;
	}
	applySearchModes(enabled ? false : searchModes.streamingEnabled, enabled);
}

export function setLayoutMode(mode: LayoutMode): void {
	if (mode === 'group' && searchModes.intentEnabled) {
		applySearchModes(searchModes.streamingEnabled, false);
	}
	searchModes.layoutMode = mode;
	writePreference(STORAGE_KEYS.layout, mode);
	announce('kelvo-layout-mode-changed', { mode });
}

export function setActiveAppTab(id: string): void {
	if (!isAppId(id)) return;
	setActiveApp(id);
	writePreference(STORAGE_KEYS.activeApp, id);
	announce('kelvo-app-tab-changed', { tab: id });
}

/**
 * Restores the modes and the active application at start, drops the obsolete key, then stores
 * and announces everything again, so a value the rules corrected is kept in its corrected form.
 */
export function restoreSearchModesAtStart(): void {
	const restored = restoreSearchModes(readStoredSearchModes());
	const storedApp = readActiveApp(readPreference(STORAGE_KEYS.activeApp));
	if (storedApp) setActiveApp(storedApp);
	removePreference(STORAGE_KEYS.obsoleteBackendMode);
	applySearchModes(restored.streamingEnabled, restored.intentEnabled);
	setLayoutMode(restored.layoutMode);
	setActiveAppTab(appStore.activeApp);
}
