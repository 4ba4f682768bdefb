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
}

export function rectOf(element: Element): ViewRect {
	const { x, y, width, height } = element.getBoundingClientRect();
	return { x, y, width, height };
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
		return () => {
			observer.disconnect();
			window.removeEventListener('resize', place);
			host.hide();
		};
	};
}
