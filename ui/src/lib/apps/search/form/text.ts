// Token splitting, extension normalisation and de-duplication shared by the form's rows, its
// editing operations and the filter file.

// Exactly the characters with the Unicode White_Space property. String.prototype.trim differs:
// it also strips U+FEFF and keeps U+0085.
const WHITE_SPACE = '\\u0009-\\u000D\\u0020\\u0085\\u00A0\\u1680\\u2000-\\u200A\\u2028\\u2029\\u202F\\u205F\\u3000';
const EDGE_WHITE_SPACE = new RegExp(`^[${WHITE_SPACE}]+|[${WHITE_SPACE}]+$`, 'g');

export function trimWhiteSpace(text: string): string {
	return text.replace(EDGE_WHITE_SPACE, '');
}

/** Splits at runs of line breaks, commas and semicolons; parts trimmed, empty ones dropped. */
export function splitTokens(text: string): string[] {
	return text
		.split(/[\r\n,;]+/)
		.map(trimWhiteSpace)
		.filter((token) => token !== '');
}

/** Trimmed and lower-cased, with a leading "." added when missing; empty stays empty. */
export function normalizeExtension(text: string): string {
	const lowered = trimWhiteSpace(text).toLowerCase();
	if (lowered === '' || lowered.startsWith('.')) return lowered;
	return `.${lowered}`;
}

/** Normalised extensions, each once, in order of first appearance. */
export function parseExtensionTokens(text: string): string[] {
	return [...new Set(splitTokens(text).map(normalizeExtension).filter((ext) => ext !== ''))];
}

/** Splits at "\n" only; lines trimmed (a carriage return before the break goes too), empty ones dropped. */
export function splitLines(text: string): string[] {
	return text
		.split('\n')
		.map(trimWhiteSpace)
		.filter((line) => line !== '');
}

/** Trimmed texts, empty ones dropped, each once (case-sensitive), in order of first appearance. */
export function dedupeTrimmed(texts: readonly string[]): string[] {
	return [...new Set(texts.map(trimWhiteSpace).filter((text) => text !== ''))];
}
