import { appWindow } from '$lib/shell/bridge';

// The web view gives a hidden window no animation frames, and the window starts hidden: while
// the document is not visible the next task stands in for a frame, or the window would never
// be shown.
function nextFrame(): Promise<void> {
	return new Promise((resolve) => {
		if (document.visibilityState === 'visible') requestAnimationFrame(() => resolve());
		else setTimeout(resolve, 0);
	});
}

/**
 * The window starts hidden so the user never sees an unpainted frame; it is shown once, two
 * frames after the first call, when the shell's first render is done.
 */
export function createShowStartupWindowOnce(show: () => Promise<unknown> = appWindow.show) {
	let started = false;
	return async function showStartupWindowOnce(): Promise<void> {
		if (started) return;
		started = true;
		await nextFrame();
		await nextFrame();
		try {
			await show();
		} catch (error) {
			console.error('Failed to show startup window:', error);
		}
	};
}

export const showStartupWindowOnce = createShowStartupWindowOnce();
