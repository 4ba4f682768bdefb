// The window shell's mode switches, applied to the state. A change applies to the next run; a
// run in progress goes on in its mode.

import type { SearchState } from './search-state';

function enabledOf(event: Event): boolean | null {
	const enabled = (event as CustomEvent<{ enabled?: unknown } | null>).detail?.enabled;
	return typeof enabled === 'boolean' ? enabled : null;
}

export function onStreamingModeChanged(state: SearchState, event: Event): void {
	const enabled = enabledOf(event);
	if (enabled === null) return;
	state.streamingEnabled = enabled;
	if (enabled) state.intentEnabled = false;
}

export function onIntentModeChanged(state: SearchState, event: Event): void {
	const enabled = enabledOf(event);
	if (enabled === null) return;
	// The group layout has no intent mode.
	if (state.layoutMode === 'group' && enabled) {
		state.intentEnabled = false;
		return;
	}
	state.intentEnabled = enabled;
	if (enabled) state.streamingEnabled = false;
}

export function onLayoutModeChanged(state: SearchState, event: Event): void {
	const mode = (event as CustomEvent<{ mode?: unknown } | null>).detail?.mode;
	state.layoutMode = mode === 'focus' || mode === 'group' ? mode : 'default';
	if (state.layoutMode === 'group') state.intentEnabled = false;
}
