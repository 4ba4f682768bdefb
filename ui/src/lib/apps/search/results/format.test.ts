import { expect, it } from 'vitest';
import { formatDuration } from './format';

it.each([
	[0, '0 ms'],
	[999, '999 ms'],
	[12.75, '12 ms'],
	[999.9, '999 ms'],
	[1000, '1.0 s'],
	[1150, '1.1 s'],
	[1250, '1.3 s'],
	[1500, '1.5 s'],
	[59940, '59.9 s'],
	[59960, '1m 00.0s'],
	[60000, '1m 00.0s'],
	[119960, '2m 00.0s'],
	[125300, '2m 05.3s'],
	[3725000, '62m 05.0s']
])('%d ms reads %s', (ms, label) => {
	expect(formatDuration(ms)).toBe(label);
});
