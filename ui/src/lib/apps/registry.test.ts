import { describe, expect, it } from 'vitest';
import { appRegistry, getAppEntry, isAppId } from './registry';

describe('app registry', () => {
	it.each([
		['search', true],
		['workspace', true],
		['Search', false],
		['', false],
		[undefined, false],
		[1, false]
	])('isAppId(%j) is %s', (id, expected) => {
		expect(isAppId(id)).toBe(expected);
	});

	it.each(['search', 'workspace', 'SEARCH', 'other', null])(
		'getAppEntry(%j) gives the search entry, the only one there is',
		(id) => {
			expect(getAppEntry(id)).toBe(appRegistry[0]);
			expect(getAppEntry(id).id).toBe('search');
		}
	);
});
