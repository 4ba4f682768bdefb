// Row keys for a virtual list of entries keyed by path. A list may name one path twice (a folder
// batch and a streaming round can both report an entry), and two rows with one key would share
// one element, so a path's later occurrences get their own keys while the first keeps the path.

const SEPARATOR = '\u0000';

/** One key per path, in order: the path itself, then path + NUL + occurrence for repeats. */
export function occurrenceKeys(paths: Iterable<string>): string[] {
	const seen = new Map<string, number>();
	const keys: string[] = [];
	for (const path of paths) {
		const count = seen.get(path) ?? 0;
		seen.set(path, count + 1);
		keys.push(count === 0 ? path : `${path}${SEPARATOR}${count}`);
	}
	return keys;
}
