import { render } from '@testing-library/svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import WindowShell from './WindowShell.svelte';
import { showStartupWindowOnce } from './startup-window';

vi.mock('./startup-window', () => ({ showStartupWindowOnce: vi.fn(async () => {}) }));

const shown = vi.mocked(showStartupWindowOnce);
const ready = () => window.dispatchEvent(new Event('kelvo-ui-ready'));

beforeEach(() => shown.mockClear());

describe('WindowShell', () => {
	it('asks to show the window on mount and again, once, on kelvo-ui-ready', () => {
		const { unmount } = render(WindowShell);
		expect(shown).toHaveBeenCalledTimes(1);
		ready();
		ready();
		expect(shown).toHaveBeenCalledTimes(2);
		unmount();
	});

	it('stops listening for kelvo-ui-ready when removed', () => {
		render(WindowShell).unmount();
		ready();
		expect(shown).toHaveBeenCalledTimes(1);
	});
});
