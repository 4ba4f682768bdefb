import { describe, expect, it, vi } from 'vitest';
import { animateCounter, createBrowserFrameClock } from './counter-animation';
import { driveKeyOf } from './drive-key';
import {
	addDriveScanCount,
	initDriveScan,
	type DriveCountAnimations,
	type DriveScanCounters
} from './drive-scan';
import { FakeFrameClock } from './fake-frame-clock';

function counters(): DriveScanCounters & DriveCountAnimations {
	return {
		driveScanOrder: [],
		driveScanCounts: {},
		displayedDriveScanCounts: {},
		driveCountAnimationCancels: new Map()
	};
}

describe('driveKeyOf', () => {
	it.each([
		['c:/Users/me', 'C:\\'],
		['C:', 'C:\\'],
		['d:\\', 'D:\\'],
		['\\\\server\\share', 'Other'],
		['/home', 'Other']
	])('windows: %j is on %j', (path, key) => {
		expect(driveKeyOf(path, [], 'windows')).toBe(key);
	});

	const roots = ['/', '/home', '/mnt/data/', '/home/me/work'];
	it.each([
		['/home/me', '/home'],
		['/home', '/home'],
		['/home2/x', '/'],
		['//mnt//data/x', '/mnt/data'],
		['/home/me/work/a', '/home/me/work'],
		['/home/me/wor', '/home'],
		['/home/me/work2/a', '/home'],
		['/etc', '/']
	])('posix: %j is on %j', (path, key) => {
		expect(driveKeyOf(path, roots, 'posix')).toBe(key);
	});

	it('posix: a path under no root is on "Other"', () => {
		expect(driveKeyOf('/srv/x', ['/home'], 'posix')).toBe('Other');
		expect(driveKeyOf('', ['/'], 'posix')).toBe('Other');
	});
});

describe('initDriveScan and addDriveScanCount', () => {
	it('gives one column per distinct drive of the targets', () => {
		const state = counters();
		initDriveScan(state, state, ['C:\\', 'C:\\Users', 'D:\\'], [], { style: 'windows' });
		expect(state.driveScanOrder).toEqual(['C:\\', 'D:\\']);
		expect(state.driveScanCounts).toEqual({ 'C:\\': 0, 'D:\\': 0 });
		expect(state.displayedDriveScanCounts).toEqual({ 'C:\\': 0, 'D:\\': 0 });

		initDriveScan(state, state, ['/home/me/', '/mnt/data/x', '/home/me'], ['/', '/mnt/data'], {
			style: 'posix'
		});
		expect(state.driveScanOrder).toEqual(['/home/me', '/mnt/data/x']);
	});

	it('counts a fifth drive without giving it a column, and ignores counts of 0', () => {
		const state = counters();
		const clock = new FakeFrameClock();
		const options = { style: 'windows', clock } as const;
		const keys = initDriveScan(state, state, ['A:\\', 'B:\\', 'C:\\', 'D:\\'], [], options);
		const order = state.driveScanOrder;
		expect(addDriveScanCount(state, state, 'E:\\x', 0, keys, options)).toBe(order);
		expect(state.driveScanCounts).not.toHaveProperty('E:\\');
		addDriveScanCount(state, state, 'E:\\x', 3, keys, options);
		addDriveScanCount(state, state, 'e:/y', 2, keys, options);
		expect(state.driveScanOrder).toBe(order);
		expect(state.driveScanCounts['E:\\']).toBe(5);
	});

	it('adds a column for a new drive and animates its shown count to the total', () => {
		const state = counters();
		const clock = new FakeFrameClock();
		const options = { style: 'posix', clock } as const;
		const keys = initDriveScan(state, state, ['/home/me'], ['/', '/home'], options);
		addDriveScanCount(state, state, '/home/me/a', 10, keys, options);
		addDriveScanCount(state, state, '/var/log', 4, keys, options);
		expect(state.driveScanOrder).toEqual(['/home/me', '/']);
		clock.frame(300);
		expect(state.displayedDriveScanCounts).toEqual({ '/home/me': 10, '/': 4 });
	});

	it('stops the last run\'s animations before emptying the counters', () => {
		const state = counters();
		const clock = new FakeFrameClock();
		const options = { style: 'windows', clock } as const;
		const keys = initDriveScan(state, state, ['C:\\'], [], options);
		addDriveScanCount(state, state, 'C:\\a', 100, keys, options);
		const oldShown = state.displayedDriveScanCounts;
		clock.frame(110);
		const shownWhenStopped = oldShown['C:\\'];

		initDriveScan(state, state, ['C:\\'], [], options);
		expect(clock.pendingFrames).toBe(0);
		expect(state.driveCountAnimationCancels.size).toBe(0);
		clock.frame(400);
		expect(oldShown['C:\\']).toBe(shownWhenStopped);
		expect(state.displayedDriveScanCounts).toEqual({ 'C:\\': 0 });
	});
});

describe('animateCounter', () => {
	function run(from: number, to: number, duration?: number) {
		const clock = new FakeFrameClock();
		clock.time = 1000;
		const values: number[] = [];
		const stop = animateCounter(from, to, (value) => values.push(value), duration, clock);
		return { clock, values, stop };
	}

	it('eases out and ends exactly on the target', () => {
		const { clock, values } = run(0, 100);
		clock.frame(1110);
		expect(values).toEqual([88]);
		clock.frame(1220);
		expect(values).toEqual([88, 100, 100]);
		expect(clock.pendingFrames).toBe(0);
	});

	it('lengthens a short duration to 80 ms', () => {
		const { clock, values } = run(0, 100, 30);
		clock.frame(1030);
		expect(values.at(-1)).toBeLessThan(100);
		clock.frame(1080);
		expect(values.at(-1)).toBe(100);
	});

	it('sets an unchanged value at once and starts a non-finite start from 0', () => {
		expect(run(7, 7).values).toEqual([7]);
		expect(run(7, 7).clock.pendingFrames).toBe(0);
		const { clock, values } = run(Number.NaN, 10);
		clock.frame(990);
		clock.frame(1220);
		expect(values).toEqual([0, 10, 10]);
	});

	it('stops where it stands', () => {
		const { clock, values, stop } = run(0, 100);
		clock.frame(1110);
		stop();
		clock.frame(1300);
		expect(values).toEqual([88]);
	});

	it('continues from the shown value when a drive\'s animation restarts', () => {
		const state = counters();
		const clock = new FakeFrameClock();
		const options = { style: 'windows', clock } as const;
		const keys = initDriveScan(state, state, ['C:\\'], [], options);
		addDriveScanCount(state, state, 'C:\\a', 100, keys, options);
		clock.frame(110);
		addDriveScanCount(state, state, 'C:\\b', 100, keys, options);
		clock.frame(110);
		expect(state.displayedDriveScanCounts['C:\\']).toBe(88);
		clock.frame(220);
		expect(state.displayedDriveScanCounts['C:\\']).toBe(186); // 88 + 112 × 0.875
		clock.frame(330);
		expect(state.displayedDriveScanCounts['C:\\']).toBe(200);
	});
});

describe('the browser frame clock', () => {
	it('runs every animation of a frame from one animation-frame callback, and none cancelled', () => {
		const frames: FrameRequestCallback[] = [];
		vi.stubGlobal('requestAnimationFrame', (callback: FrameRequestCallback) => frames.push(callback));
		const clock = createBrowserFrameClock();
		const start = clock.now();
		const shown: Record<string, number> = {};
		const stops = ['a', 'b', 'c'].map((key) => animateCounter(0, 100, (value) => (shown[key] = value), 220, clock));
		stops[1]();
		expect(frames).toHaveLength(1);

		frames.shift()!(start + 110);
		expect(Object.keys(shown)).toEqual(['a', 'c']);
		expect(shown.a).toBeGreaterThan(0);
		expect(shown.a).toBeLessThan(100);
		expect(frames).toHaveLength(1);
		frames.shift()!(start + 1000);
		expect(shown).toEqual({ a: 100, c: 100 });
		expect(frames).toHaveLength(0);
	});
});
