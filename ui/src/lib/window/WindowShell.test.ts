import { fireEvent, render, screen } from '@testing-library/svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { setActiveApp } from '$lib/apps/app-store.svelte';
import { appPickerView } from '$lib/lazy/deferred-views';
import WindowShell from './WindowShell.svelte';
import { applySearchModes, setLayoutMode } from './search-modes.svelte';
import { showStartupWindowOnce } from './startup-window';

// The picker lists the registry but never renders an application.
vi.mock('$lib/apps/search/SearchApp.svelte', () => ({ default: () => {} }));
vi.mock('./startup-window', () => ({ showStartupWindowOnce: vi.fn(async () => {}) }));
// The idle preload of every view would outlive the tests that start it.
vi.mock(import('$lib/lazy/deferred-module.svelte'), async (original) => ({
	...(await original()),
	preloadDeferredViews: vi.fn(async () => {})
}));

// The picker is a chunk of its own: loaded before the tests open it, so it renders at once.
await appPickerView.load();

const shown = vi.mocked(showStartupWindowOnce);
const ready = () => window.dispatchEvent(new Event('kelvo-ui-ready'));

beforeEach(() => {
	shown.mockClear();
	localStorage.clear();
	setActiveApp('search');
	setLayoutMode('default');
	applySearchModes(true, false);
	localStorage.clear();
	vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
});

describe('WindowShell', () => {
	it('asks to show the window on mount and again, once, on kelvo-ui-ready', () => {
		const { unmount } = render(WindowShell);
		expect(shown).toHaveBeenCalledTimes(1);
		ready();
		ready();
		expect(shown).toHaveBeenCalledTimes(2);
		unmount();
	});

	it('stops listening for kelvo-ui-ready when removed', () => {
		render(WindowShell).unmount();
		ready();
		expect(shown).toHaveBeenCalledTimes(1);
	});

	it('cancels the browser context menu anywhere in the page', () => {
		render(WindowShell);
		const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
		screen.getByRole('main').dispatchEvent(event);
		expect(event.defaultPrevented).toBe(true);
	});

	it('opens the app picker and closes it with Escape; choosing an app closes it too', async () => {
		render(WindowShell);
		await fireEvent.click(screen.getByRole('button', { name: 'Open app picker' }));
		expect(screen.getByRole('dialog', { name: 'Applications' }).textContent).toContain('Active');
		await fireEvent.keyDown(window, { key: 'Escape' });
		expect(screen.queryByRole('dialog', { name: 'Applications' })).toBeNull();

		await fireEvent.click(screen.getByRole('button', { name: 'Open app picker' }));
		await fireEvent.click(screen.getByRole('button', { name: /^Search/ }));
		expect(screen.queryByRole('dialog', { name: 'Applications' })).toBeNull();
	});

	it('hides the search controls for a stored "workspace" app until Search is chosen', async () => {
		localStorage.setItem('kelvo-active-app-tab', 'workspace');
		render(WindowShell);
		const launcher = screen.getByRole('button', { name: 'Open app picker' });
		expect(launcher.textContent?.trim()).toBe('App');
		expect(screen.queryByRole('button', { name: 'Save Filter' })).toBeNull();

		await fireEvent.click(launcher);
		expect(screen.getByRole('dialog', { name: 'Applications' }).textContent).not.toContain('Active');
		await fireEvent.click(screen.getByRole('button', { name: /^Search/ }));
		expect(launcher.textContent?.trim()).toBe('Kelvo Search App');
		expect(screen.getByRole('button', { name: 'Save Filter' })).toBeTruthy();
		expect(localStorage.getItem('kelvo-active-app-tab')).toBe('search');
	});

	it('disables Intent in the group layout and turns it off when Group is chosen', async () => {
		render(WindowShell);
		await fireEvent.click(screen.getByRole('button', { name: 'Enable intent explorer mode' }));
		expect(screen.getByRole('button', { name: 'Enable streaming mode' })).toBeTruthy();

		await fireEvent.click(screen.getByRole('button', { name: 'Explorer layout mode' }));
		await fireEvent.click(screen.getByRole('option', { name: 'Group' }));
		const intent = screen.getByRole('button', { name: 'Enable intent explorer mode' });
		expect(intent).toHaveProperty('disabled', true);
		expect(intent.title).toBe('Intent explorer unavailable in Group layout');
		expect(localStorage.getItem('kelvo-search-intent-enabled')).toBe('0');
		expect(localStorage.getItem('kelvo-search-streaming-enabled')).toBe('0');
	});

	it('flips the theme from its button', async () => {
		render(WindowShell);
		expect(document.documentElement.dataset.theme).toBe('light');
		await fireEvent.click(screen.getByRole('button', { name: 'Switch to dark mode' }));
		expect(document.documentElement.dataset.theme).toBe('dark');
		expect(screen.getByRole('button', { name: 'Switch to light mode' })).toBeTruthy();
	});
});
