import { describe, expect, it } from 'vitest';
import {
	readActiveApp,
	readThemePreference,
	restoreSearchModes,
	type SearchModes
} from './preferences';

const modes = (streamingEnabled: boolean, intentEnabled: boolean, layoutMode: SearchModes['layoutMode']) => ({
	streamingEnabled,
	intentEnabled,
	layoutMode
});

describe('restoreSearchModes', () => {
	it.each([
		['nothing stored', [null, null, null], modes(true, false, 'default')],
		['streaming "0"', ['0', null, null], modes(false, false, 'default')],
		['streaming "false"', ['false', null, null], modes(false, false, 'default')],
		['streaming empty stays on', ['', null, null], modes(true, false, 'default')],
		['streaming "False" stays on', ['False', null, null], modes(true, false, 'default')],
		['intent "true"', ['0', 'true', null], modes(false, true, 'default')],
		['intent "yes" stays off', [null, 'yes', null], modes(true, false, 'default')],
		['intent with streaming turns streaming off', ['1', '1', null], modes(false, true, 'default')],
		['intent in group turns intent off', ['1', '1', 'group'], modes(true, false, 'group')],
		['group with streaming off is batch', ['0', '1', 'group'], modes(false, false, 'group')],
		['focus kept', [null, null, 'focus'], modes(true, false, 'focus')],
		['"Focus" is not a layout', [null, null, 'Focus'], modes(true, false, 'default')]
	] as const)('%s', (_, [streaming, intent, layout], expected) => {
		expect(restoreSearchModes({ streaming, intent, layout })).toEqual(expected);
	});
});

describe('stored values read back', () => {
	it.each([
		['dark', 'dark'],
		['light', 'light'],
		['system', 'system'],
		['Dark', null],
		['', null],
		[null, null]
	] as const)('theme %j reads as %j', (stored, expected) => {
		expect(readThemePreference(stored)).toBe(expected);
	});

	it.each([
		['search', 'search'],
		['workspace', 'workspace'],
		['Search', null],
		[null, null]
	] as const)('app %j reads as %j', (stored, expected) => {
		expect(readActiveApp(stored)).toBe(expected);
	});
});
