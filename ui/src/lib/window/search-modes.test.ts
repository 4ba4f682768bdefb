import { beforeEach, describe, expect, it } from 'vitest';
import { appStore, setActiveApp } from '$lib/apps/app-store.svelte';
import {
	applySearchModes,
	restoreSearchModesAtStart,
	searchModes,
	setActiveAppTab,
	setIntentMode,
	setLayoutMode,
	setStreamingMode
} from './search-modes.svelte';

const EVENTS = [
	'kelvo-streaming-mode-changed',
	'kelvo-intent-mode-changed',
	'kelvo-layout-mode-changed',
	'kelvo-app-tab-changed'
];

let events: Array<[string, unknown]>;
const record = (event: Event) => events.push([event.type, (event as CustomEvent).detail]);

const stored = () => ({
	streaming: localStorage.getItem('kelvo-search-streaming-enabled'),
	intent: localStorage.getItem('kelvo-search-intent-enabled'),
	layout: localStorage.getItem('kelvo-search-layout-mode'),
	app: localStorage.getItem('kelvo-active-app-tab')
});

const modes = () => [searchModes.streamingEnabled, searchModes.intentEnabled, searchModes.layoutMode];

beforeEach(() => {
	localStorage.clear();
	setActiveApp('search');
	setLayoutMode('default');
	applySearchModes(true, false);
	localStorage.clear();
	events = [];
	EVENTS.forEach((type) => window.addEventListener(type, record));
	return () => EVENTS.forEach((type) => window.removeEventListener(type, record));
});

describe('start restore', () => {
	it('stores the defaults and announces them, in order, on a fresh profile', () => {
		localStorage.setItem('kelvo-search-backend-mode', 'batch');
		restoreSearchModesAtStart();
		expect(stored()).toEqual({ streaming: '1', intent: '0', layout: 'default', app: 'search' });
		expect(localStorage.getItem('kelvo-search-backend-mode')).toBeNull();
		expect(events).toEqual([
			['kelvo-streaming-mode-changed', { enabled: true }],
			['kelvo-intent-mode-changed', { enabled: false }],
			['kelvo-layout-mode-changed', { mode: 'default' }],
			['kelvo-app-tab-changed', { tab: 'search' }]
		]);
	});

	it.each([
		['intent with streaming', { streaming: '1', intent: '1' }, [false, true, 'default'], ['0', '1']],
		['intent in group', { streaming: '0', intent: '1', layout: 'group' }, [false, false, 'group'], ['0', '0']],
		['streaming "false"', { streaming: 'false' }, [false, false, 'default'], ['0', '0']],
		['layout "Focus"', { layout: 'Focus', intent: 'TRUE' }, [true, false, 'default'], ['1', '0']]
	])('stores %s in its corrected form', (_, values, expected, [streaming, intent]) => {
		const keys = { streaming: 'kelvo-search-streaming-enabled', intent: 'kelvo-search-intent-enabled', layout: 'kelvo-search-layout-mode' };
		Object.entries(values).forEach(([name, value]) => localStorage.setItem(keys[name as keyof typeof keys], value));
		restoreSearchModesAtStart();
		expect(modes()).toEqual(expected);
		expect(stored()).toMatchObject({ streaming, intent, layout: expected[2] });
	});

	it.each([
		['workspace', 'workspace'],
		['Workspace', 'search']
	])('adopts a stored app %j as %s', (app, expected) => {
		localStorage.setItem('kelvo-active-app-tab', app);
		restoreSearchModesAtStart();
		expect(appStore.activeApp).toBe(expected);
		expect(stored().app).toBe(expected);
	});
});

describe('mode operations', () => {
	it.each([
		['streaming on turns intent off', [false, true, 'default'], () => setStreamingMode(true), [true, false]],
		['streaming off leaves both off', [true, false, 'default'], () => setStreamingMode(false), [false, false]],
		['intent on turns streaming off', [true, false, 'focus'], () => setIntentMode(true), [false, true]],
		['intent off keeps streaming off', [false, true, 'default'], () => setIntentMode(false), [false, false]],
		['intent on refused in group', [true, false, 'group'], () => setIntentMode(true), [true, false]],
		['group turns intent off, both may end off', [false, true, 'default'], () => setLayoutMode('group'), [false, false]]
	] as const)('%s', (_, [streaming, intent, layout], operate, expected) => {
		setLayoutMode(layout);
		applySearchModes(streaming, intent);
		events = [];
		operate();
		expect([searchModes.streamingEnabled, searchModes.intentEnabled]).toEqual(expected);
		expect([stored().streaming, stored().intent]).toEqual(expected.map((on) => (on ? '1' : '0')));
		expect(events.slice(0, 2)).toEqual([
			['kelvo-streaming-mode-changed', { enabled: expected[0] }],
			['kelvo-intent-mode-changed', { enabled: expected[1] }]
		]);
	});

	it('ignores an app id it does not know', () => {
		setActiveAppTab('files');
		expect(appStore.activeApp).toBe('search');
		expect(events).toEqual([]);
		expect(stored().app).toBeNull();
	});
});
