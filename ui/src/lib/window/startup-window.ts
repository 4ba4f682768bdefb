import { appWindow } from '$lib/shell/bridge';

function nextAnimationFrame(): Promise<void> {
	return new Promise((resolve) => requestAnimationFrame(() => resolve()));
}

/**
 * The window starts hidden so the user never sees an unpainted frame; it is shown once, two
 * animation frames after the first call, when the shell's first render has been painted.
 */
export function createShowStartupWindowOnce(show: () => Promise<unknown> = appWindow.show) {
	let started = false;
	return async function showStartupWindowOnce(): Promise<void> {
		if (started) return;
		started = true;
		await nextAnimationFrame();
		await nextAnimationFrame();
		try {
			await show();
		} catch (error) {
			console.error('Failed to show startup window:', error);
		}
	};
}

export const showStartupWindowOnce = createShowStartupWindowOnce();
