import { describe, expect, it } from 'vitest';
import granted from '../../../../docs/bridge-calls.json';
import { PAGE_CALLS } from './bridge';

describe('the calls the page makes', () => {
	it('are all granted by the shell', () => {
		const grantedNames = new Set([...granted.commands, ...granted.operations]);
		expect(PAGE_CALLS.filter((name) => !grantedNames.has(name))).toEqual([]);
	});

	it('are named once each', () => {
		expect(new Set(PAGE_CALLS).size).toBe(PAGE_CALLS.length);
	});
});
