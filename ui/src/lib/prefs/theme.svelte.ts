// The theme shown and the user's choice behind it. The choice is "system" until a stored one is
// read; the theme button always stores the opposite of what is shown, never "system".
import {
	STORAGE_KEYS,
	readPreference,
	readThemePreference,
	writePreference,
	type ThemePreference
} from './preferences';

const SYSTEM_DARK_QUERY = '(prefers-color-scheme: dark)';

export const themeState = $state({ isDarkTheme: false });

// Not reactive: only the next refresh reads it.
let themePreference: ThemePreference = 'system';
let systemQuery: MediaQueryList | null = null;

export function resolveDarkTheme(
	preference: ThemePreference = themePreference,
	query: Pick<MediaQueryList, 'matches'> | null = systemQuery
): boolean {
	if (preference === 'system') return query?.matches ?? false;
	return preference === 'dark';
}

export function applyThemeToDocument(dark: boolean): void {
	if (typeof document === 'undefined') return;
	const root = document.documentElement;
	root.dataset.theme = dark ? 'dark' : 'light';
	root.classList.toggle('dark', dark);
}

export function refreshTheme(): void {
	themeState.isDarkTheme = resolveDarkTheme();
	applyThemeToDocument(themeState.isDarkTheme);
}

export function toggleTheme(): void {
	themePreference = themeState.isDarkTheme ? 'light' : 'dark';
	writePreference(STORAGE_KEYS.theme, themePreference);
	refreshTheme();
}

/**
 * Restores the stored choice, follows the desktop's preference while the choice is "system" and
 * shows the theme; the returned function stops following and drops the query.
 */
export function startTheme(): () => void {
	systemQuery = typeof matchMedia === 'function' ? matchMedia(SYSTEM_DARK_QUERY) : null;
	themePreference = readThemePreference(readPreference(STORAGE_KEYS.theme)) ?? themePreference;
	const query = systemQuery;
	const onSystemChange = () => {
		if (themePreference === 'system') refreshTheme();
	};
	query?.addEventListener('change', onSystemChange);
	refreshTheme();
	return () => {
		query?.removeEventListener('change', onSystemChange);
		if (systemQuery === query) systemQuery = null;
	};
}
