// Class lists shared by the builder panel and its dialogs, so every card, field and pill of the
// search app looks the same in both themes.

export const cardClass = 'rounded-xl border border-(--stroke) bg-(--panel) p-3 shadow-xs';

export const cardTitleClass =
	'mb-2 block text-[11px] font-semibold tracking-wide text-(--text-muted) uppercase';

export const fieldLabelClass = 'mb-1 block text-xs font-semibold text-(--text)';

export const textInputClass =
	'h-[30px] w-full min-w-0 rounded-md border border-(--control-border) bg-(--control-bg) px-2.5 text-xs text-(--control-text) transition-colors outline-none placeholder:text-(--control-muted) focus:border-(--accent) focus-visible:ring-2 focus-visible:ring-(--accent)/25';

export const secondaryButtonClass =
	'inline-flex h-[30px] items-center justify-center gap-1.5 rounded-md border border-(--control-border) bg-(--control-bg) px-2.5 text-xs font-semibold text-(--control-text) transition-colors hover:bg-(--control-bg-hover) disabled:cursor-not-allowed disabled:opacity-50';

export const iconButtonClass =
	'inline-flex size-6 shrink-0 items-center justify-center rounded-md text-(--text-muted) transition-colors hover:bg-(--control-bg-hover) hover:text-(--text)';

/** A choice pill: drawn dark when selected, light in the dark theme. */
export function pillClass(selected: boolean): string {
	const base =
		'inline-flex h-7 items-center justify-center rounded-full border px-3 text-xs font-semibold transition-colors';
	return selected
		? `${base} border-zinc-900 bg-zinc-900 text-white dark:border-zinc-100 dark:bg-zinc-100 dark:text-zinc-900`
		: `${base} border-(--control-border) bg-(--control-bg) text-(--control-text) hover:bg-(--control-bg-hover)`;
}

export const doneButtonClass =
	'inline-flex h-8 items-center rounded-md bg-[#0f766e] px-4 text-xs font-semibold text-white transition-colors hover:bg-[#115e59]';
