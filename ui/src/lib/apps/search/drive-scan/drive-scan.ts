// Folders scanned per drive while a search runs: at most four drives own a column, in order of
// arrival; every drive is counted.

import type { SearchRuntime, SearchState } from '../controller/search-state';
import type { DriveKeyOf } from '../drive-key-of';
import type { PathStyle } from '../form/paths';
import { animateCounter, browserFrameClock, type FrameClock } from './counter-animation';
import { driveKeysAmong } from './drive-key';

export type DriveScanCounters = Pick<
	SearchState,
	'driveScanOrder' | 'driveScanCounts' | 'displayedDriveScanCounts'
>;
export type DriveCountAnimations = Pick<SearchRuntime, 'driveCountAnimationCancels'>;

export const MAX_DRIVE_COLUMNS = 4;

export interface DriveScanOptions {
	style?: PathStyle;
	clock?: FrameClock;
}

/** Stops every running counter animation, so none writes an old value into new counters. */
export function stopDriveCountAnimations(runtime: DriveCountAnimations): void {
	for (const stop of runtime.driveCountAnimationCancels.values()) stop();
	runtime.driveCountAnimationCancels.clear();
}

/**
 * The columns and zero counts for a run over `targets`; with no targets, empty counters (a cleared
 * form or a reset). `roots` are the listed drive roots. Returns the run's drive-key lookup, for
 * the counts that `addDriveScanCount` adds.
 */
export function initDriveScan(
	state: DriveScanCounters,
	runtime: DriveCountAnimations,
	targets: readonly string[],
	roots: readonly string[] = [],
	{ style }: DriveScanOptions = {}
): DriveKeyOf {
	stopDriveCountAnimations(runtime);
	const driveKeys = driveKeysAmong([...targets, ...roots], style);
	const order: string[] = [];
	for (const target of targets) {
		if (order.length === MAX_DRIVE_COLUMNS) break;
		const key = driveKeys(target);
		if (!order.includes(key)) order.push(key);
	}
	state.driveScanOrder = order;
	state.driveScanCounts = Object.fromEntries(order.map((key) => [key, 0]));
	state.displayedDriveScanCounts = Object.fromEntries(order.map((key) => [key, 0]));
	return driveKeys;
}

/** Moves the key's shown count to `target`, continuing from the value shown now. */
export function animateDriveCount(
	key: string,
	target: number,
	shownCounts: Record<string, number>,
	cancels: Map<string, () => void>,
	clock: FrameClock = browserFrameClock
): void {
	cancels.get(key)?.();
	const stop = animateCounter(
		shownCounts[key] ?? 0,
		target,
		(value) => {
			shownCounts[key] = value;
		},
		undefined,
		clock
	);
	cancels.set(key, stop);
}

/**
 * Counts `count` more folders scanned under `path`, on the drive that the run's lookup (from
 * `initDriveScan`) gives. Returns the column order, which is also written back.
 */
export function addDriveScanCount(
	state: DriveScanCounters,
	runtime: DriveCountAnimations,
	path: string,
	count: number,
	driveKeys: DriveKeyOf,
	{ clock }: Pick<DriveScanOptions, 'clock'> = {}
): readonly string[] {
	if (!(count > 0)) return state.driveScanOrder;
	const key = driveKeys(path);
	if (!state.driveScanOrder.includes(key) && state.driveScanOrder.length < MAX_DRIVE_COLUMNS) {
		state.driveScanOrder = [...state.driveScanOrder, key];
		state.displayedDriveScanCounts[key] ??= 0;
	}
	const total = (state.driveScanCounts[key] ?? 0) + count;
	state.driveScanCounts[key] = total;
	animateDriveCount(key, total, state.displayedDriveScanCounts, runtime.driveCountAnimationCancels, clock);
	return state.driveScanOrder;
}
