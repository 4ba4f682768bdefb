import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildSearchController } from './search-controller';
import { installTestBridge, type TestBridge } from './test-bridge';
import type { SearchResult } from '../results/search-result';

function result(path: string, is_dir = false): SearchResult {
	return { name: path.split('/').pop() ?? path, path, is_dir, size: 1, modified: '0' };
}

function batch(entries: SearchResult[], next_folders: string[] = [], scanned_folders = 1) {
	return { entries, next_folders, scanned_folders };
}

const settle = () => vi.advanceTimersByTimeAsync(0);
let bridge: TestBridge;

beforeEach(() => {
	vi.useFakeTimers();
	localStorage.clear();
	localStorage.setItem('kelvo-search-intent-enabled', '1');
});

afterEach(() => {
	bridge.uninstall();
	vi.useRealTimers();
});

/** A mounted controller in intent mode whose run over `roots` has answered `first`. */
async function afterIntentRun(
	platform: 'linux' | 'windows',
	roots: string[],
	first = batch([], [])
) {
	bridge = installTestBridge(platform);
	bridge.answer('list_search_roots', () => roots);
	const parts = buildSearchController();
	parts.mount({ startWorker: () => null });
	await settle();
	const c = parts.controller;
	expect(c.state).toMatchObject({ intentEnabled: true, streamingEnabled: false });
	const run = c.search();
	await settle();
	bridge.take('search_folder_batch').resolve(first);
	await run;
	return c;
}

describe('intent run', () => {
	it('scans the targets once, counts one folder per target and knows the next folders', async () => {
		const c = await afterIntentRun('linux', ['/', '/data'], batch([result('/a.txt')], ['/home', '/data/x'], 2));
		expect(bridge.callsOf('search_folder_batch')[0]).toMatchObject({ folders: ['/', '/data'], limit: 10000, threadLimit: 6 });
		expect(c.state.intentKnownFolders).toEqual({ '/': true, '/data': true, '/home': true, '/data/x': true });
		expect(c.state.intentScannedFolders).toEqual({ '/': true, '/data': true });
		expect(c.state.driveScanCounts).toEqual({ '/': 1, '/data': 1 });
		expect(c.state).toMatchObject({
			activeRunMode: null,
			searching: false,
			searchStatus: 'Intent ready (1 result). Expand folders to continue.'
		});
	});
});

describe('opening folders', () => {
	it.each([
		{ platform: 'linux' as const, roots: ['/'], open: '/home/me', depth: 2, sent: '/home/me' },
		// A bare "C:" names drive C's current folder, not its root.
		{ platform: 'windows' as const, roots: ['C:\\Users\\'], open: 'C:', depth: 0, sent: 'C:\\' },
		{ platform: 'windows' as const, roots: ['D:\\'], open: 'C:/Users/me', depth: 2, sent: 'C:\\Users\\me' }
	])('$platform: opening $open sends the absolute $sent', async ({ platform, roots, open, depth, sent }) => {
		const c = await afterIntentRun(platform, roots);
		// Depth 0 starts open, so its first toggle closes it and a second opens it.
		if (depth === 0) await c.toggleDirectory(open, depth);
		void c.toggleDirectory(open, depth);
		await settle();
		expect(bridge.take('search_folder_batch').args.folders).toEqual([sent]);
	});

	it('does not scan a folder twice, a scanned target, or on closing', async () => {
		const c = await afterIntentRun('linux', ['/']);
		await c.toggleDirectory('/', 0); // a target: already scanned; depth 0 closes first anyway
		await c.toggleDirectory('/', 0);
		const first = c.toggleDirectory('/home', 1);
		await c.focusFolder('/home'); // loading: nothing more is sent
		expect(bridge.callsOf('search_folder_batch')).toHaveLength(2);
		bridge.take('search_folder_batch').resolve(batch([result('/home/x')], ['/home/sub']));
		await first;
		await c.toggleDirectory('/home', 1); // closes
		await c.toggleDirectory('/home', 1); // opens again: already scanned
		expect(bridge.callsOf('search_folder_batch')).toHaveLength(2);
		expect(c.state.results.map((r) => r.path)).toEqual(['/home/x']);
		expect(c.state.searchStatus).toBe('Intent ready (1 result). Expand folders to continue.');
	});

	it('shares what is left of the result budget, and sends nothing when none is left', async () => {
		const held = Array.from({ length: 9990 }, (_, i) => result(`/f${i}`));
		const c = await afterIntentRun('linux', ['/'], batch(held));
		void c.toggleDirectory('/a', 1);
		await settle();
		const call = bridge.take('search_folder_batch');
		expect(call.args.limit).toBe(10);
		call.resolve(batch(Array.from({ length: 10 }, (_, i) => result(`/a/${i}`))));
		await settle();
		expect(c.state.searchStatus).toBe('Intent ready (10000 results, max cap reached).');
		await c.toggleDirectory('/b', 1);
		expect(bridge.pending).toEqual([]);
		expect(c.state.searchStatus).toBe('Done (max cap reached)');
	});

	it('an empty folder keeps its badge until another folder is toggled, then leaves the tree', async () => {
		const c = await afterIntentRun('linux', ['/'], batch([], ['/empty', '/other']));
		const open = c.toggleDirectory('/empty', 1);
		await settle();
		bridge.take('search_folder_batch').resolve(batch([], [], 1));
		await open;
		expect(c.isFolderEmpty('/empty')).toBe(true);
		expect(c.state.driveScanCounts['/']).toBe(2);
		void c.toggleDirectory('/other', 1);
		expect(c.isFolderEmpty('/empty')).toBe(false);
		expect(c.state.intentKnownFolders).not.toHaveProperty('/empty');
		expect(c.state.openDirectories).not.toHaveProperty('/empty');
	});

	it('a failed scan can be retried', async () => {
		const c = await afterIntentRun('linux', ['/']);
		const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
		const open = c.toggleDirectory('/a', 1);
		await settle();
		bridge.take('search_folder_batch').reject('Access is denied');
		await open;
		expect(errors).toHaveBeenCalledWith('Intent folder scan failed:', 'Access is denied');
		expect(c.state.searchStatus).toBe('Intent scan failed');
		expect(c.isFolderScanning('/a')).toBe(false);
		await c.toggleDirectory('/a', 1); // closes
		void c.toggleDirectory('/a', 1);
		await settle();
		expect(bridge.callsOf('search_folder_batch')).toHaveLength(3);
	});

	it('an answer arriving after Clear or a reset puts nothing back', async () => {
		const c = await afterIntentRun('linux', ['/']);
		const before = c.toggleDirectory('/a', 1);
		await settle();
		const beforeClear = bridge.take('search_folder_batch');
		c.clearSearchResults();
		beforeClear.resolve(batch([result('/a/x')], ['/a/sub']));
		await before;
		expect(c.state).toMatchObject({ results: [], intentKnownFolders: {}, intentScannedFolders: {}, searched: false });
		expect(c.state.driveScanCounts).toEqual({});

		const again = c.toggleDirectory('/b', 1);
		await settle();
		const beforeReset = bridge.take('search_folder_batch');
		c.resetSearchForm();
		beforeReset.resolve(batch([result('/b/x')]));
		await again;
		expect(c.state.results).toEqual([]);
		// Not left loading for ever: it can be opened again.
		expect(c.isFolderScanning('/b')).toBe(false);
	});
});
