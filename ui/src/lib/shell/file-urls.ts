// The URLs under which a local file's contents are read. Pure, and free of the bridge: the
// preview's own page has no bridge, yet builds the same URLs the shell answers.

/** The URL of a local file under one of the shell's file schemes (`asset` unless told). */
export function convertFileSrc(path: string, protocol = 'asset'): string {
	return `${protocol}://localhost/${encodeURIComponent(path)}`;
}

/**
 * The URL under which audio and video elements play a local file, given its absolute path: the
 * shell's media engine cannot read the `asset` scheme, and the program's pages may use file URLs
 * in media elements (docs/bridge.md), which let the engine stream and seek the file itself. Each
 * part of the path is escaped, so "#", "?" and "%" stay part of a name.
 */
export function mediaFileSrc(path: string): string {
	return `file://${path.split('/').map(encodeURIComponent).join('/')}`;
}
