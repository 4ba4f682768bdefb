import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildSearchController } from './search-controller';
import { installTestBridge, type TestBridge } from './test-bridge';

const settle = () => vi.advanceTimersByTimeAsync(0);
let bridge: TestBridge;

beforeEach(() => {
	vi.useFakeTimers();
	localStorage.clear();
	bridge = installTestBridge();
});

afterEach(() => {
	bridge.uninstall();
	vi.useRealTimers();
});

function mountController() {
	const parts = buildSearchController();
	const unmount = parts.mount({ startWorker: () => null });
	return { c: parts.controller, unmount };
}

describe('mounting', () => {
	it('loads the roots, fills the drive scope and the default exclusions, then reports ready', async () => {
		bridge.answer('list_search_roots', () => ['/', '/home']);
		const ready = vi.fn();
		window.addEventListener('kelvo-ui-ready', ready);
		const parts = buildSearchController();
		parts.controller.state.searchForm.scopeMode = 'drive';
		parts.mount({ startWorker: () => null });
		expect(ready).not.toHaveBeenCalled();
		await settle();
		const { state } = parts.controller;
		expect(state.availableRoots).toEqual(['/', '/home']);
		expect(state.searchForm.scopeDrive).toBe('/');
		expect(state.searchForm.excludedFolders).toContain('/home/lost+found');
		expect(state.searchForm.excludedFolders).toContain('/proc');
		expect(ready).toHaveBeenCalledTimes(1);
		window.removeEventListener('kelvo-ui-ready', ready);
	});

	it('still reports ready when the roots cannot be listed, and each run asks again', async () => {
		bridge.answer('list_search_roots', () => {
			throw 'no roots';
		});
		vi.spyOn(console, 'error').mockImplementation(() => {});
		const ready = vi.fn();
		window.addEventListener('kelvo-ui-ready', ready);
		const { c } = mountController();
		await settle();
		expect(ready).toHaveBeenCalledTimes(1);
		expect(c.state.availableRoots).toEqual([]);
		bridge.answer('list_search_roots', () => ['/']);
		void c.search();
		await settle();
		expect(bridge.callsOf('search_streaming')[0].roots).toEqual(['/']);
		expect(c.state.availableRoots).toEqual([]);
		window.removeEventListener('kelvo-ui-ready', ready);
	});

	it.each([
		{ stored: {}, expected: { streamingEnabled: true, intentEnabled: false, layoutMode: 'default' } },
		{ stored: { 'kelvo-search-intent-enabled': 'true' }, expected: { streamingEnabled: false, intentEnabled: true } },
		{ stored: { 'kelvo-search-streaming-enabled': '0', 'kelvo-search-layout-mode': 'focus' }, expected: { streamingEnabled: false, layoutMode: 'focus' } }
	])('restores the modes from $stored', async ({ stored, expected }) => {
		for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value);
		bridge.answer('list_search_roots', () => []);
		const { c } = mountController();
		expect(c.state).toMatchObject(expected);
	});
});

describe('mode events', () => {
	const send = (name: string, detail: unknown) => window.dispatchEvent(new CustomEvent(name, { detail }));

	it('applies the switches while mounted, ignores a malformed one, and stops listening on clean-up', async () => {
		bridge.answer('list_search_roots', () => []);
		const { c, unmount } = mountController();
		send('kelvo-intent-mode-changed', { enabled: true });
		expect(c.state).toMatchObject({ intentEnabled: true, streamingEnabled: false });
		send('kelvo-streaming-mode-changed', { enabled: true });
		expect(c.state).toMatchObject({ intentEnabled: false, streamingEnabled: true });
		send('kelvo-streaming-mode-changed', { enabled: 'no' });
		send('kelvo-intent-mode-changed', null);
		expect(c.state).toMatchObject({ intentEnabled: false, streamingEnabled: true });

		send('kelvo-intent-mode-changed', { enabled: true });
		send('kelvo-layout-mode-changed', { mode: 'group' });
		expect(c.state).toMatchObject({ layoutMode: 'group', intentEnabled: false, streamingEnabled: false });
		send('kelvo-intent-mode-changed', { enabled: true });
		expect(c.state.intentEnabled).toBe(false);
		send('kelvo-layout-mode-changed', { mode: 'sideways' });
		expect(c.state.layoutMode).toBe('default');

		unmount();
		send('kelvo-layout-mode-changed', { mode: 'focus' });
		expect(c.state.layoutMode).toBe('default');
	});
});

describe('form operations', () => {
	it.each([
		['pdf', '.txt', '.txt, .pdf'],
		['.TXT', '.txt;.pdf', '.pdf'],
		['  ', '.txt', '.txt']
	])('toggling %j in %j gives %j', (extension, input, expected) => {
		const { c } = mountController();
		c.state.searchForm.extensionInput = input;
		c.togglePopularExtension(extension);
		expect(c.state.searchForm.extensionInput).toBe(expected);
	});

	it('adds picked folders once to the scope and switches to the folder scope; a cancel changes nothing', async () => {
		bridge.answer('list_search_roots', () => ['/']);
		const { c } = mountController();
		c.state.searchForm.scopeFolders = ['/srv'];
		bridge.answer('plugin:dialog|open', () => ['/srv', ' /data ']);
		await c.pickScopeFolders();
		expect(bridge.callsOf('plugin:dialog|open')[0]).toMatchObject({ directory: true, multiple: true, defaultPath: '/srv' });
		expect(c.state.searchForm).toMatchObject({ scopeFolders: ['/srv', '/data'], scopeMode: 'folder' });

		bridge.answer('plugin:dialog|open', () => null);
		c.state.searchForm.scopeMode = 'all';
		await c.pickScopeFolders();
		expect(c.state.searchForm).toMatchObject({ scopeFolders: ['/srv', '/data'], scopeMode: 'all' });

		const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
		bridge.answer('plugin:dialog|open', () => {
			throw 'dialog broke';
		});
		await c.pickExcludedFolders();
		expect(errors).toHaveBeenCalledWith('Exclude folder selection failed:', 'dialog broke');
	});

	it('opening in the file manager never leaves a rejection behind', async () => {
		const { c } = mountController();
		const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
		bridge.answer('open_in_explorer', () => {
			throw 'Path does not exist: /gone';
		});
		await expect(c.openInExplorer('/gone')).resolves.toBeUndefined();
		expect(errors).toHaveBeenCalledWith(expect.any(String), 'Path does not exist: /gone');
	});

	it.each([
		[0, 'dir', 'pl-[8px]'],
		[12, 'dir', 'pl-[224px]'],
		[40, 'file', 'pl-[236px]'],
		[-3, 'file', 'pl-[20px]']
	] as const)('indent of depth %s %s is %s', (depth, kind, expected) => {
		const { c } = mountController();
		expect(c.rowIndentClass(depth, kind)).toBe(expected);
	});
});
