import { MAX_DRIVE_COLUMNS } from '../drive-scan';

export interface DriveScanRow {
	/** The drive key, or "Drive 1" to "Drive 4" for a column without a drive. */
	label: string;
	/** The shown count; 0 for a column without a drive. */
	scanned: number;
	active: boolean;
}

/** The status bar's four drive columns: the first four drives in arrival order, then blanks. */
export function driveScanRowsOf(
	driveScanOrder: readonly string[],
	displayedCounts: Readonly<Record<string, number>>
): DriveScanRow[] {
	return Array.from({ length: MAX_DRIVE_COLUMNS }, (_, slot) => {
		const key = driveScanOrder[slot];
		if (key === undefined) return { label: `Drive ${slot + 1}`, scanned: 0, active: false };
		const scanned = Object.hasOwn(displayedCounts, key) ? displayedCounts[key] : 0;
		return { label: key, scanned, active: true };
	});
}
