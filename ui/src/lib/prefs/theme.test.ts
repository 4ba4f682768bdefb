import { beforeEach, describe, expect, it, vi } from 'vitest';

type Theme = typeof import('./theme.svelte');

/** A stand-in for the live system query whose answer the test changes. */
function fakeSystemQuery(matches: boolean) {
	const listeners = new Set<() => void>();
	const query = {
		matches,
		addEventListener: (_: string, listener: () => void) => listeners.add(listener),
		removeEventListener: (_: string, listener: () => void) => listeners.delete(listener),
		setSystemDark(dark: boolean) {
			query.matches = dark;
			listeners.forEach((listener) => listener());
		},
		listeners
	};
	vi.stubGlobal('matchMedia', vi.fn(() => query));
	return query;
}

const shown = () => ({
	theme: document.documentElement.dataset.theme,
	dark: document.documentElement.classList.contains('dark')
});

let theme: Theme;

beforeEach(async () => {
	localStorage.clear();
	delete document.documentElement.dataset.theme;
	document.documentElement.classList.remove('dark');
	vi.resetModules();
	theme = await import('./theme.svelte');
});

describe('theme', () => {
	it('follows the system preference on a fresh profile, and its changes at once', () => {
		const system = fakeSystemQuery(true);
		const stop = theme.startTheme();
		expect(shown()).toEqual({ theme: 'dark', dark: true });
		system.setSystemDark(false);
		expect(shown()).toEqual({ theme: 'light', dark: false });
		expect(theme.themeState.isDarkTheme).toBe(false);
		stop();
		expect(system.listeners.size).toBe(0);
	});

	it('stores the opposite of the theme shown, and stops following the system', () => {
		const system = fakeSystemQuery(true);
		theme.startTheme();
		theme.toggleTheme();
		expect(shown().theme).toBe('light');
		expect(localStorage.getItem('kelvo-search-theme-preference')).toBe('light');
		system.setSystemDark(false);
		system.setSystemDark(true);
		expect(shown().theme).toBe('light');
		theme.toggleTheme();
		expect(localStorage.getItem('kelvo-search-theme-preference')).toBe('dark');
		expect(shown()).toEqual({ theme: 'dark', dark: true });
	});

	it.each([
		['dark', false, 'dark'],
		['light', true, 'light'],
		['system', true, 'dark'],
		['Dark', false, 'light'],
		['', true, 'dark']
	])('a stored %j with the system dark=%s shows %s', (stored, systemDark, expected) => {
		localStorage.setItem('kelvo-search-theme-preference', stored);
		fakeSystemQuery(systemDark);
		theme.startTheme();
		expect(shown().theme).toBe(expected);
	});

	it('resolves "system" to light without a query', () => {
		expect(theme.resolveDarkTheme('system', null)).toBe(false);
	});
});
