// A modal dialog keeps the keyboard inside it: Tab from its last control goes to its first, and
// Shift+Tab from its first to its last, instead of to the page behind it.

const FOCUSABLE =
	'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** What Tab can reach inside `container`, in order. */
function focusables(container: HTMLElement): HTMLElement[] {
	return [...container.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => element.getClientRects().length > 0);
}

/** Whether a Tab press would take the focus past either end of `all`, the focusables of `container`. */
function leaves(event: KeyboardEvent, container: HTMLElement, all: readonly HTMLElement[]): boolean {
	if (all.length === 0) return true;
	const active = document.activeElement;
	// The box itself takes the focus when clicked between its controls: Shift+Tab there goes back too.
	if (event.shiftKey) return active === all[0] || active === container || active === document.body;
	return active === all[all.length - 1];
}

/** Whether a Tab press would take the focus past either end of `container`. */
export function tabLeaves(event: KeyboardEvent, container: HTMLElement): boolean {
	return event.key === 'Tab' && leaves(event, container, focusables(container));
}

/** Turns a Tab press at either end of `container` round to its other end. */
export function wrapTabFocus(event: KeyboardEvent, container: HTMLElement): void {
	if (event.key !== 'Tab') return;
	const all = focusables(container);
	if (all.length === 0 || !leaves(event, container, all)) return;
	event.preventDefault();
	(event.shiftKey ? all[all.length - 1] : all[0]).focus();
}
