// What the title bar's mode controls show for the current modes.
import type { LayoutMode, SearchModes } from '$lib/prefs/preferences';

export const layoutModeOptions: { value: LayoutMode; label: string }[] = [
	{ value: 'default', label: 'Default' },
	{ value: 'focus', label: 'Focus' },
	{ value: 'group', label: 'Group' }
];

export interface ToggleView {
	ariaLabel: string;
	title: string;
	disabled: boolean;
}

export function streamToggle(modes: SearchModes): ToggleView {
	const on = modes.streamingEnabled;
	return {
		ariaLabel: on ? 'Disable streaming mode' : 'Enable streaming mode',
		title: on ? 'Streaming mode enabled' : 'Streaming mode disabled',
		disabled: false
	};
}

export function intentToggle(modes: SearchModes): ToggleView {
	const on = modes.intentEnabled;
	const inGroup = modes.layoutMode === 'group';
	return {
		ariaLabel: on ? 'Disable intent explorer mode' : 'Enable intent explorer mode',
		title: inGroup
			? 'Intent explorer unavailable in Group layout'
			: on
				? 'Intent explorer enabled'
				: 'Intent explorer disabled',
		disabled: inGroup
	};
}
