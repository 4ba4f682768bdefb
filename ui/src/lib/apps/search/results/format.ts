/** "1 result", "2 results": a count and its word, plural unless the count is one. */
export function countText(n: number, word: string): string {
	return `${n} ${word}${n === 1 ? '' : 's'}`;
}

/**
 * The duration label of the status bar. Seconds are rounded to tenths exactly as `toFixed(1)`
 * rounds the stored value (1,150 ms reads "1.1 s"), and the minute form is taken from the
 * rounded value, so 59,960 ms reads "1m 00.0s" rather than "60.0 s".
 */
export function formatDuration(ms: number): string {
	// The run timer reads a high-resolution clock; a fraction of a millisecond is noise here.
	if (ms < 1000) return `${Math.trunc(ms)} ms`;
	const tenths = Math.round(Number((ms / 1000).toFixed(1)) * 10);
	if (tenths < 600) return `${(tenths / 10).toFixed(1)} s`;
	const minutes = Math.floor(tenths / 600);
	const seconds = ((tenths % 600) / 10).toFixed(1).padStart(4, '0');
	return `${minutes}m ${seconds}s`;
}
