import { describe, expect, it } from 'vitest';
import { driveScanRowsOf } from './drive-rows';

describe('driveScanRowsOf', () => {
	it('fills the first four drives in order, then blank columns', () => {
		expect(driveScanRowsOf(['C:\\', 'D:\\'], { 'C:\\': 12 })).toEqual([
			{ label: 'C:\\', scanned: 12, active: true },
			{ label: 'D:\\', scanned: 0, active: true },
			{ label: 'Drive 3', scanned: 0, active: false },
			{ label: 'Drive 4', scanned: 0, active: false }
		]);
	});

	it('shows only the first four of five drives', () => {
		const rows = driveScanRowsOf(['/', '/a', '/b', '/c', '/d'], { '/d': 5 });
		expect(rows.map((row) => row.label)).toEqual(['/', '/a', '/b', '/c']);
	});
});
