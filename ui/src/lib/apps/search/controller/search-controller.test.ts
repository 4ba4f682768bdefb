import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { buildSearchController } from './search-controller';
import { installTestBridge, type TestBridge } from './test-bridge';
import { createProgressMerger } from '../progress/progress-merge';
import type { ProgressWorkerPort, WorkerReply, WorkerRequest } from '../progress/messages';
import type { SearchResult } from '../results/search-result';

function result(path: string, is_dir = false): SearchResult {
	return { name: path.split('/').pop() ?? path, path, is_dir, size: 1, modified: '0' };
}

function progress(part: Record<string, unknown> = {}) {
	return {
		event: 'progress',
		data: { startedFolders: [], finishedFolders: [], entries: [], scannedFolders: 0, totalResults: 0, ...part }
	};
}

function completed(totalResults: number, truncated = false, scannedFolders = 1) {
	return { event: 'completed', data: { scannedFolders, totalResults, truncated } };
}

/** Lets every settled promise run its continuations. */
const settle = () => vi.advanceTimersByTimeAsync(0);

let bridge: TestBridge;

beforeEach(() => {
	vi.useFakeTimers();
	localStorage.clear();
	bridge = installTestBridge();
	bridge.answer('list_search_roots', () => ['/', '/home']);
	bridge.answer('cancel_search', () => null);
});

afterEach(() => {
	bridge.uninstall();
	vi.useRealTimers();
});

/** A mounted controller without a worker (progress is applied as it arrives), roots loaded. */
async function mounted(options: { worker?: () => ProgressWorkerPort | null } = {}) {
	const parts = buildSearchController();
	const unmount = parts.mount({ startWorker: options.worker ?? (() => null) });
	await settle();
	return { ...parts.controller, unmount };
}

describe('streaming run', () => {
	it('sends the targets and the run number, applies progress and ends with the completion', async () => {
		const c = await mounted();
		const run = c.search();
		await settle();
		const call = bridge.take('search_streaming');
		expect(call.args).toMatchObject({ roots: ['/', '/home'], limit: 10000, runId: 1 });
		expect(Object.keys(call.args)).toEqual(['query', 'roots', 'limit', 'runId', 'onEvent']);
		expect(c.state).toMatchObject({ searching: true, activeRunMode: 'streaming' });

		bridge.send(call, progress({ startedFolders: ['/home/a'], entries: [result('/home/a/x.txt')], scannedFolders: 0, totalResults: 1 }));
		expect(c.state.scanningFolders).toEqual({ '/home/a': true });
		expect(c.state.searchStatus).toBe('Streaming: scanned 0 folders, 1 result');
		bridge.send(call, progress({ finishedFolders: ['/home/a', '/tmp'], scannedFolders: 2, totalResults: 1 }));
		expect(c.state.scanningFolders).toEqual({});
		expect(c.state.driveScanCounts).toEqual({ '/': 1, '/home': 1 });

		bridge.send(call, completed(1));
		call.resolve(null);
		await run;
		expect(c.state).toMatchObject({ searching: false, activeRunMode: null, searchStatus: 'Done (1 result)' });
		expect(c.state.results.map((r) => r.path)).toEqual(['/home/a/x.txt']);
		expect(c.state.lastSearchDurationMs).not.toBeNull();
	});

	it('keeps at most 10000 results and each path once', async () => {
		const c = await mounted();
		const run = c.search();
		await settle();
		const call = bridge.take('search_streaming');
		const many = Array.from({ length: 9998 }, (_, i) => result(`/f${i}`));
		bridge.send(call, progress({ entries: many }));
		bridge.send(call, progress({ entries: [result('/f1'), result('/dup'), result('/dup'), result('/a'), result('/b')] }));
		expect(c.state.results).toHaveLength(10000);
		expect(c.state.results.slice(-2).map((r) => r.path)).toEqual(['/dup', '/a']);
		bridge.send(call, completed(10003, true));
		call.resolve(null);
		await run;
		expect(c.state.searchStatus).toBe('Done (10003 results, max cap reached)');
		expect(c.state.streamTruncated).toBe(true);
	});

	it('reports a failed command as a failed search', async () => {
		const c = await mounted();
		const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
		const run = c.search();
		await settle();
		const call = bridge.take('search_streaming');
		bridge.send(call, progress({ entries: [result('/x')], finishedFolders: ['/'] }));
		call.reject('Search pool failed');
		await run;
		expect(errors).toHaveBeenCalledWith('Search failed:', 'Search pool failed');
		expect(c.state).toMatchObject({ searchStatus: 'Search failed', searching: false, results: [] });
		expect(c.state.driveScanCounts).toEqual({ '/': 1, '/home': 0 });
	});
});

describe('run numbers', () => {
	it('a stopped run keeps its partial results and its late messages and answer change nothing', async () => {
		const c = await mounted();
		const run = c.search();
		await settle();
		const call = bridge.take('search_streaming');
		bridge.send(call, progress({ startedFolders: ['/home/a'], entries: [result('/home/a/1')], totalResults: 1 }));
		vi.advanceTimersByTime(1234);
		expect(c.state.searchElapsedMs).toBe(1200); // refreshed every 100 ms

		const stop = c.stopSearch();
		expect(c.state).toMatchObject({ searching: false, searchStatus: 'Stopping search...', scanningFolders: {} });
		expect(c.state.lastSearchDurationMs).toBe(1234);
		await stop;
		expect(bridge.callsOf('cancel_search')).toEqual([{ runId: 1 }]);
		expect(c.state.searchStatus).toBe('Search stopped');

		bridge.send(call, progress({ entries: [result('/home/a/2')], finishedFolders: ['/home/a'] }));
		bridge.send(call, completed(2));
		call.resolve(null);
		await run;
		expect(c.state.results.map((r) => r.path)).toEqual(['/home/a/1']);
		expect(c.state).toMatchObject({ searchStatus: 'Search stopped', searching: false, activeRunId: 2 });
		expect(c.state.lastSearchDurationMs).toBe(1234);
	});

	it('a superseded run cannot touch the new one, not even through the stop answer', async () => {
		const c = await mounted();
		const first = c.search();
		await settle();
		const oldCall = bridge.take('search_streaming');

		let answerCancel: (v: unknown) => void = () => {};
		bridge.answer('cancel_search', () => new Promise((resolve) => (answerCancel = resolve)));
		const stop = c.stopSearch();
		const second = c.search();
		await settle();
		const newCall = bridge.take('search_streaming');
		expect(newCall.args.runId).toBe(3);

		answerCancel(null);
		await stop;
		expect(c.state.searchStatus).toBe('Preparing roots...');
		oldCall.resolve(null);
		bridge.send(oldCall, progress({ entries: [result('/old')], totalResults: 1 }));
		await first;
		expect(c.state).toMatchObject({ searching: true, results: [] });

		bridge.send(newCall, completed(0));
		newCall.resolve(null);
		await second;
		expect(c.state).toMatchObject({ searching: false, searchStatus: 'Done (0 results)' });
	});

	it('Search while searching, Stop while idle and Clear while searching do nothing', async () => {
		const c = await mounted();
		await c.stopSearch();
		expect(bridge.callsOf('cancel_search')).toEqual([]);
		void c.search();
		await settle();
		void c.search();
		c.clearSearchResults();
		await settle();
		expect(bridge.callsOf('search_streaming')).toHaveLength(1);
		expect(c.state).toMatchObject({ searching: true, searched: true, activeRunId: 1 });
	});

	it('a refused Search starts nothing and only marks the folder rule', async () => {
		const c = await mounted();
		c.state.searchForm.scopeMode = 'folder';
		await c.search();
		expect(c.state).toMatchObject({ searching: false, searched: false, activeRunId: 0, enforceFolderScopeValidation: true });
		expect(c.state.searchStatus).not.toBe('');
		expect(c.state.searchStartedAtMs).toBeNull();
		expect(bridge.callsOf('search_streaming')).toEqual([]);
	});
});

describe('targets', () => {
	it.each([
		{
			name: 'folders given twice, with spaces or another spelling, are sent once each, absolute',
			platform: 'linux' as const,
			roots: ['/'],
			scope: { scopeMode: 'folder', scopeFolders: [' /home//me/ ', '/home/me', '/srv'] },
			sent: ['/home/me', '/srv']
		},
		{
			name: 'a drive scope takes the root equal to the drive text',
			platform: 'windows' as const,
			roots: ['C:\\', 'D:\\'],
			scope: { scopeMode: 'drive', scopeDrive: ' D:\\ ' },
			sent: ['D:\\']
		},
		{
			name: 'Windows folders in either separator are one folder',
			platform: 'windows' as const,
			roots: ['C:\\'],
			scope: { scopeMode: 'folder', scopeFolders: ['C:/Users/', 'C:\\Users', 'c:\\Temp'] },
			sent: ['C:\\Users', 'c:\\Temp']
		},
		{
			name: 'a drive text is ignored outside the drive scope',
			platform: 'linux' as const,
			roots: ['/', '/data'],
			scope: { scopeMode: 'all', scopeDrive: '/data' },
			sent: ['/', '/data']
		}
	])('$name', async ({ platform, roots, scope, sent }) => {
		bridge.uninstall();
		bridge = installTestBridge(platform);
		bridge.answer('list_search_roots', () => roots);
		const c = await mounted();
		Object.assign(c.state.searchForm, scope);
		void c.search();
		await settle();
		expect(bridge.callsOf('search_streaming')[0].roots).toEqual(sent);
	});

	it('a drive scope matching no root exactly ends with "No roots found" and sends no search', async () => {
		bridge.uninstall();
		bridge = installTestBridge('windows');
		bridge.answer('list_search_roots', () => ['C:\\']);
		const c = await mounted();
		Object.assign(c.state.searchForm, { scopeMode: 'drive', scopeDrive: 'c:\\' });
		await c.search();
		expect(c.state).toMatchObject({ searchStatus: 'No roots found', searching: false, results: [] });
		expect(bridge.calls.map((call) => call.cmd)).toEqual(['list_search_roots']);
	});
});

describe('batch run', () => {
	it('counts folders as progress arrives but takes the matches only from the answer', async () => {
		const c = await mounted();
		c.state.streamingEnabled = false;
		const run = c.search();
		await settle();
		expect(c.state).toMatchObject({ activeRunMode: 'batch', searchStatus: 'Batch mode: scanning...' });
		const call = bridge.take('search_with_progress');
		bridge.send(call, progress({ startedFolders: ['/a'], finishedFolders: ['/home/b'], entries: [result('/a/x')], scannedFolders: 1, totalResults: 1 }));
		expect(c.state).toMatchObject({ results: [], scanningFolders: {}, searchStatus: 'Batch: scanned 1 folders, 1 result' });
		expect(c.state.driveScanCounts['/home']).toBe(1);
		bridge.send(call, completed(2));
		call.resolve([result('/a/x'), result('/a/y')]);
		await run;
		expect(c.state.results).toHaveLength(2);
		expect(c.state.searchStatus).toBe('Done (2 results)');
	});
});

describe('with the progress worker', () => {
	/** A worker double that runs the real merge rules on the page's (fake) clock. */
	function fakeWorker() {
		const posted: WorkerRequest[] = [];
		const port: ProgressWorkerPort = {
			onmessage: null,
			onerror: null,
			terminate: vi.fn(),
			postMessage(message) {
				posted.push(message);
				merger.handle(structuredClone(message));
			}
		};
		const merger = createProgressMerger((reply: WorkerReply) =>
			port.onmessage?.({ data: structuredClone(reply) } as MessageEvent<WorkerReply>)
		);
		return { port, posted };
	}

	it('batches a burst, waits for the completion and drops an old run at every stage', async () => {
		const worker = fakeWorker();
		const c = await mounted({ worker: () => worker.port });
		expect(worker.posted[0]).toEqual({ type: 'configure', payload: { debounceMs: 50 } });

		const run = c.search();
		await settle();
		const call = bridge.take('search_streaming');
		expect(worker.posted.at(-1)).toEqual({ type: 'reset', runId: 1 });
		bridge.send(call, progress({ startedFolders: ['/home/a'], entries: [result('/home/a/1')], totalResults: 1 }));
		bridge.send(call, progress({ finishedFolders: ['/home/a'], scannedFolders: 1, totalResults: 1 }));
		expect(c.state.results).toEqual([]);
		await vi.advanceTimersByTimeAsync(50);
		// Started and finished within one interval: never shown as scanning, counted once.
		expect(c.state.scanningFolders).toEqual({});
		expect(c.state.results).toHaveLength(1);
		expect(c.state.driveScanCounts).toEqual({ '/': 0, '/home': 1 });

		call.resolve(null);
		await settle();
		expect(c.state.searching).toBe(true); // still waiting for "completed"
		bridge.send(call, completed(1));
		await run;
		expect(c.state.searchStatus).toBe('Done (1 result)');

		// Once the next run has begun, a late message of this one is dropped by the channel.
		void c.search();
		await settle();
		const before = worker.posted.length;
		bridge.send(call, progress({ entries: [result('/late')] }));
		expect(worker.posted).toHaveLength(before);
		expect(c.state.results).toEqual([]);
		// And a reply carrying another run's number is dropped by the page.
		worker.port.onmessage?.({ data: { type: 'completed', runId: 99, payload: { scannedFolders: 0, totalResults: 5, truncated: true } } } as MessageEvent<WorkerReply>);
		expect(c.state.streamTruncated).toBe(false);
		c.unmount();
		expect(worker.port.terminate).toHaveBeenCalled();
	});

	it('Stop settles the pending completion wait so the stopped run ends', async () => {
		const worker = fakeWorker();
		const c = await mounted({ worker: () => worker.port });
		const run = c.search();
		await settle();
		const call = bridge.take('search_streaming');
		await c.stopSearch();
		expect(worker.posted.at(-1)).toEqual({ type: 'reset', runId: 1 });
		call.resolve(null);
		await run; // would hang if the wait were left pending
		expect(c.state.searchStatus).toBe('Search stopped');
	});

	it('a worker that fails to load is dropped and the runs go on without it', async () => {
		const worker = fakeWorker();
		worker.port.postMessage = () => {}; // a dead worker swallows everything
		const c = await mounted({ worker: () => worker.port });
		vi.spyOn(console, 'error').mockImplementation(() => {});
		const run = c.search();
		await settle();
		const call = bridge.take('search_streaming');
		call.resolve(null);
		worker.port.onerror?.(new Event('error'));
		await run;
		expect(c.state.searching).toBe(false);

		const next = c.search();
		await settle();
		const nextCall = bridge.take('search_streaming');
		bridge.send(nextCall, progress({ entries: [result('/x')], totalResults: 1 }));
		expect(c.state.results).toHaveLength(1);
		nextCall.resolve(null);
		await next;
		expect(c.state.searchStatus).toBe('Done (1 result)');
	});
});
