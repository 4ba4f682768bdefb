import { describe, expect, it } from 'vitest';
import { shouldStartDrag } from './drag-region';

function titleBar() {
	document.body.innerHTML = `
		<header data-kelvo-drag-region>
			<button data-app-launcher><span id="label">App</span></button>
			<div id="region" data-kelvo-drag-region><span id="inside"></span></div>
			<div data-window-buttons><button id="close"></button></div>
		</header>`;
	return (id: string) => document.getElementById(id)!;
}

describe('shouldStartDrag', () => {
	const byId = titleBar();
	it.each([
		['a primary press inside the region', 'inside', 0, true],
		['a secondary press', 'inside', 2, false],
		['a press on the marked region itself, left to the shell', 'region', 0, false],
		['a press in the app launcher', 'label', 0, false],
		['a press on a window button', 'close', 0, false]
	])('%s → %s', (_, id, button, expected) => {
		expect(shouldStartDrag({ button, target: byId(id) })).toBe(expected);
	});
});
