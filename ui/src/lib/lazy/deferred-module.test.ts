import { describe, expect, it, vi } from 'vitest';
import { deferredModule } from './deferred-module.svelte';

describe('deferredModule', () => {
	it('imports once however often it is asked, and holds the export once it arrives', async () => {
		const importer = vi.fn(async () => ({ default: 'view' }));
		const module = deferredModule(importer);
		expect(module.current).toBeNull();
		const [first, second] = await Promise.all([module.load(), module.load()]);
		expect([first, second, module.current]).toEqual(['view', 'view', 'view']);
		await module.load();
		expect(importer).toHaveBeenCalledTimes(1);
	});

	it('tries again on the next use after a failed import', async () => {
		const importer = vi
			.fn<() => Promise<{ default: string }>>()
			.mockRejectedValueOnce(new Error('fetch failed'))
			.mockResolvedValueOnce({ default: 'view' });
		const module = deferredModule(importer);
		await expect(module.load()).rejects.toThrow('fetch failed');
		expect(module.current).toBeNull();
		await expect(module.load()).resolves.toBe('view');
	});

	it('logs a failed load started for a view about to be shown, and loads it on the next use', async () => {
		const importer = vi
			.fn<() => Promise<{ default: string }>>()
			.mockRejectedValueOnce(new Error('fetch failed'))
			.mockResolvedValueOnce({ default: 'view' });
		const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
		const module = deferredModule(importer);
		module.ensure();
		await vi.waitFor(() => expect(logged).toHaveBeenCalledWith('Loading a view failed:', expect.any(Error)));
		module.ensure();
		await vi.waitFor(() => expect(module.current).toBe('view'));
	});
});
