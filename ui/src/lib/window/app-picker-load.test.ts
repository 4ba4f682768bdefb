import { fireEvent, render, screen } from '@testing-library/svelte';
import { expect, it, vi } from 'vitest';
import { provideViewImporters } from '$lib/lazy/deferred-views';
import { viewImporters } from '$lib/lazy/view-importers';
import WindowShell from './WindowShell.svelte';

vi.mock('$lib/apps/search/SearchApp.svelte', () => ({ default: () => {} }));
vi.mock('./startup-window', () => ({ showStartupWindowOnce: vi.fn(async () => {}) }));
vi.mock(import('$lib/lazy/deferred-module.svelte'), async (original) => ({
	...(await original()),
	preloadDeferredViews: vi.fn(async () => {})
}));

it('opens the app picker on the next press after its chunk failed to load', async () => {
	vi.stubGlobal('matchMedia', () => ({ matches: false, addEventListener() {}, removeEventListener() {} }));
	const importPicker = vi
		.fn(viewImporters.appPicker)
		.mockRejectedValueOnce(new TypeError('Importing a module script failed.'));
	provideViewImporters({ ...viewImporters, appPicker: importPicker });
	const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
	render(WindowShell);
	const launcher = screen.getByRole('button', { name: 'Open app picker' });

	await fireEvent.click(launcher);
	await vi.waitFor(() => expect(logged).toHaveBeenCalledWith('Loading a view failed:', expect.any(TypeError)));
	expect(screen.queryByRole('dialog', { name: 'Applications' })).toBeNull();

	await fireEvent.click(launcher);
	expect(await screen.findByRole('dialog', { name: 'Applications' })).toBeTruthy();
	expect(importPicker).toHaveBeenCalledTimes(2);
});
