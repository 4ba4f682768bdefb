// jsdom lays nothing out, so a virtual list there would see no room and draw no row. For tests,
// every list's viewport is 600 px high and each of its rows 30 px, so it draws the rows in view.
import { vi } from 'vitest';

export const FAKE_VIEWPORT_HEIGHT = 600;
export const FAKE_ROW_HEIGHT = 30;

/** Stubs ResizeObserver for the current test; a virtual list's rows are the elements it places absolutely. */
export function stubViewportSizes(): void {
	vi.stubGlobal(
		'ResizeObserver',
		class {
			constructor(private readonly report: ResizeObserverCallback) {}
			observe(target: HTMLElement) {
				const height = target.style.position === 'absolute' ? FAKE_ROW_HEIGHT : FAKE_VIEWPORT_HEIGHT;
				queueMicrotask(() =>
					this.report([{ target, contentRect: { width: 400, height } } as never], this as never)
				);
			}
			unobserve() {}
			disconnect() {}
		}
	);
}
