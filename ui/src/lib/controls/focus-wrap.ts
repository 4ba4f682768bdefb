// A modal dialog keeps the keyboard inside it: Tab from its last control goes to its first, and
// Shift+Tab from its first to its last, instead of to the page behind it.

const FOCUSABLE =
	'a[href], button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** What Tab can reach inside `container`, in order. */
function focusables(container: HTMLElement): HTMLElement[] {
	return [...container.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((element) => element.getClientRects().length > 0);
}

/** Turns a Tab press at either end of `container` round to its other end. */
export function wrapTabFocus(event: KeyboardEvent, container: HTMLElement): void {
	if (event.key !== 'Tab') return;
	const all = focusables(container);
	if (all.length === 0) return;
	const first = all[0];
	const last = all[all.length - 1];
	const active = document.activeElement;
	// The box itself takes the focus when clicked between its controls: Shift+Tab there goes back too.
	const leaving = event.shiftKey ? active === first || active === container : active === last;
	if (!leaving) return;
	event.preventDefault();
	(event.shiftKey ? last : first).focus();
}
