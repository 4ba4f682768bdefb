// The element in the file preview's dialog that the preview's own view is laid over. The view is
// no part of the page's layout, so it is told where the element is when it appears and again
// whenever the element's size or the window's changes (the dialog is centred in the window).
import { untrack } from 'svelte';
import type { Attachment } from 'svelte/attachments';
import type { ViewRect } from './preview-view';

export interface ViewHost {
	show(rect: ViewRect): void;
	place(rect: ViewRect): void;
	hide(): void;
	/** The placeholder took the focus (Tab from the dialog's controls): the view takes the keyboard. */
	focus(): void;
}

/**
 * The element's rectangle with its edges on whole CSS pixels, where the shell lays a native view:
 * rounding the edges rather than the size keeps the view's far edge where the element's is.
 */
export function rectOf(element: Element): ViewRect {
	const { left, top, right, bottom } = element.getBoundingClientRect();
	const [x, y] = [Math.round(left), Math.round(top)];
	return { x, y, width: Math.round(right) - x, height: Math.round(bottom) - y };
}

/** Shows the view over the element while it is in the page, and hides it as the element goes. */
export function holdPreviewView(host: ViewHost): Attachment<HTMLElement> {
	return (element) => {
		// Opened once per element: the state the opening reads must not open it again.
		untrack(() => host.show(rectOf(element)));
		const place = () => host.place(rectOf(element));
		const observer = new ResizeObserver(place);
		observer.observe(element);
		window.addEventListener('resize', place);
		const focus = () => host.focus();
		element.addEventListener('focus', focus);
		return () => {
			observer.disconnect();
			window.removeEventListener('resize', place);
			element.removeEventListener('focus', focus);
			host.hide();
		};
	};
}
