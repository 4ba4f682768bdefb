import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createProgressMerger } from './progress-merge';
import type { ProgressPayload, WorkerReply } from './messages';
import type { SearchResult } from '../results/search-result';

function entry(path: string): SearchResult {
	return { name: path.split('/').pop() ?? path, path, is_dir: false, size: 1, modified: '0' };
}

function progress(part: Partial<ProgressPayload>): ProgressPayload {
	return { startedFolders: [], finishedFolders: [], entries: [], scannedFolders: 0, totalResults: 0, ...part };
}

function setup(runId = 1) {
	const posted: WorkerReply[] = [];
	const merger = createProgressMerger((reply) => posted.push(reply));
	merger.handle({ type: 'configure', payload: { debounceMs: 50 } });
	merger.handle({ type: 'reset', runId });
	return { merger, posted };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('configure', () => {
	it.each([
		[10, 50],
		[5000, 2000],
		[75.5, 76],
		['120', 120],
		['fast', 200],
		[null, 50],
		[Infinity, 200]
	])('debounceMs %s gives %s', (value, expected) => {
		const merger = createProgressMerger(() => {});
		merger.handle({ type: 'configure', payload: { debounceMs: value } });
		expect(merger.debounceMs).toBe(expected);
	});
});

describe('merging a burst', () => {
	it('posts one batch an interval after the first message, not restarted by later ones', () => {
		const { merger, posted } = setup();
		merger.handle({ type: 'progress', runId: 1, payload: progress({ startedFolders: ['/a'] }) });
		vi.advanceTimersByTime(30);
		merger.handle({ type: 'progress', runId: 1, payload: progress({ startedFolders: ['/b'] }) });
		vi.advanceTimersByTime(19);
		expect(posted).toEqual([]);
		vi.advanceTimersByTime(1);
		expect(posted).toHaveLength(1);
		expect(posted[0]).toMatchObject({ type: 'batched-progress', runId: 1 });
	});

	it('lets the last report of a folder win, lists each folder once and keeps the latest counts', () => {
		const { merger, posted } = setup();
		merger.handle({
			type: 'progress',
			runId: 1,
			payload: progress({ startedFolders: ['/a', '/b', ''], entries: [entry('/a/x')], scannedFolders: 1, totalResults: 1 })
		});
		merger.handle({
			type: 'progress',
			runId: 1,
			payload: progress({
				startedFolders: ['/c', '/b'],
				finishedFolders: ['/a', '/c', '/a'],
				entries: [entry('/a/y')],
				scannedFolders: 3,
				totalResults: 2
			})
		});
		vi.advanceTimersByTime(50);
		expect(posted).toEqual([
			{
				type: 'batched-progress',
				runId: 1,
				payload: {
					startedFolders: ['/b'],
					finishedFolders: ['/a', '/c'],
					entries: [entry('/a/x'), entry('/a/y')],
					scannedFolders: 3,
					totalResults: 2
				}
			}
		]);
		// Pending data went out with the batch: nothing is sent twice.
		vi.advanceTimersByTime(500);
		expect(posted).toHaveLength(1);
	});

	it('posts nothing for a message that carries only counts; the counts ride with the next batch', () => {
		const { merger, posted } = setup();
		merger.handle({ type: 'progress', runId: 1, payload: progress({ scannedFolders: 7, totalResults: 0 }) });
		vi.advanceTimersByTime(100);
		expect(posted).toEqual([]);
		merger.handle({ type: 'completed', runId: 1, payload: { scannedFolders: 8, totalResults: 0, truncated: false } });
		expect(posted).toEqual([
			{ type: 'completed', runId: 1, payload: { scannedFolders: 8, totalResults: 0, truncated: false } }
		]);
	});
});

describe('runs', () => {
	it('"completed" flushes pending data first, then passes the completion on as received', () => {
		const { merger, posted } = setup(4);
		merger.handle({ type: 'progress', runId: 4, payload: progress({ finishedFolders: ['/a'], scannedFolders: 1 }) });
		const completion = { scannedFolders: 1, totalResults: 0, truncated: true };
		merger.handle({ type: 'completed', runId: 4, payload: completion });
		expect(posted.map((m) => m.type)).toEqual(['batched-progress', 'completed']);
		expect(posted[1]).toEqual({ type: 'completed', runId: 4, payload: completion });
		vi.advanceTimersByTime(100);
		expect(posted).toHaveLength(2);
	});

	it('reset drops pending data and its timer, and later messages of other runs are ignored', () => {
		const { merger, posted } = setup(1);
		merger.handle({ type: 'progress', runId: 1, payload: progress({ startedFolders: ['/old'] }) });
		merger.handle({ type: 'reset', runId: 2 });
		vi.advanceTimersByTime(100);
		expect(posted).toEqual([]);

		merger.handle({ type: 'progress', runId: 1, payload: progress({ startedFolders: ['/late'] }) });
		merger.handle({ type: 'completed', runId: 1, payload: { scannedFolders: 0, totalResults: 0, truncated: false } });
		merger.handle({ type: 'flush', runId: 1 });
		vi.advanceTimersByTime(100);
		expect(posted).toEqual([]);

		merger.handle({ type: 'progress', runId: 2, payload: progress({ startedFolders: ['/new'] }) });
		merger.handle({ type: 'flush', runId: 2 });
		expect(posted).toEqual([
			{
				type: 'batched-progress',
				runId: 2,
				payload: { startedFolders: ['/new'], finishedFolders: [], entries: [], scannedFolders: 0, totalResults: 0 }
			}
		]);
		vi.advanceTimersByTime(100);
		expect(posted).toHaveLength(1);
	});
});
