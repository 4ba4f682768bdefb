/** How far a context menu keeps from the window's edges. */
export const MENU_MARGIN = 8;

export interface Size {
	width: number;
	height: number;
}

export interface MenuPosition {
	left: number;
	top: number;
}

function clampToWindow(requested: number, menuExtent: number, windowExtent: number): number {
	const largest = Math.max(MENU_MARGIN, windowExtent - menuExtent - MENU_MARGIN);
	return Math.min(Math.max(requested, MENU_MARGIN), largest);
}

/**
 * The menu opens at the pointer and is pushed back inside the window when it would overflow; in
 * a window smaller than the menu it keeps to the top-left margin.
 */
export function placeMenu(x: number, y: number, menu: Size, window: Size): MenuPosition {
	return {
		left: clampToWindow(x, menu.width, window.width),
		top: clampToWindow(y, menu.height, window.height)
	};
}
