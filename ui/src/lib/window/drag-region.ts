// The title bar's drag handler. A press on an element that itself carries the shell's marker is
// left to the shell, which starts the drag only once the pointer moves, so a double click there
// still reaches it and toggles maximize; asking here as well would start the drag at the press
// and swallow that double click.
export const DRAG_REGION_ATTRIBUTE = 'data-kelvo-drag-region';

/** Elements of the title bar whose presses never move the window. */
export const NO_DRAG_SELECTOR = '[data-window-buttons], [data-app-launcher]';

export function shouldStartDrag(event: Pick<PointerEvent, 'button' | 'target'>): boolean {
	if (event.button !== 0) return false;
	const target = event.target;
	if (!(target instanceof Element)) return false;
	if (target.closest(NO_DRAG_SELECTOR)) return false;
	return !target.hasAttribute(DRAG_REGION_ATTRIBUTE);
}

/** Attaches the handler to the region; the returned function detaches it. */
export function attachDragHandler(region: HTMLElement, startDragging: () => Promise<unknown>): () => void {
	const onPointerDown = (event: PointerEvent) => {
		if (shouldStartDrag(event)) startDragging().catch(() => {});
	};
	region.addEventListener('pointerdown', onPointerDown);
	return () => region.removeEventListener('pointerdown', onPointerDown);
}
