// Stand-ins for desktop programs that the program starts (the file manager's bus call, the
// opener): each records its arguments and succeeds. They are put first on PATH, so import this
// module before starting the program, whose environment comes from the test process.
import { chmodSync, existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const folder = mkdtempSync(join(tmpdir(), 'kelvo-recording-'));
const log = join(folder, 'calls.jsonl');
process.once('exit', () => rmSync(folder, { recursive: true, force: true }));

/** Puts recording programs of these names first on PATH. */
export function recordPrograms(names) {
	for (const name of names) {
		const script = join(folder, name);
		// One JSON line per call: the program's name, then its arguments. No shell ever sees
		// the arguments as code: node reads them from its own argument vector.
		writeFileSync(
			script,
			`#!/bin/sh\nexec node -e 'require("fs").appendFileSync(process.argv[1], JSON.stringify(process.argv.slice(2)) + "\\n")' ${JSON.stringify(log)} ${JSON.stringify(name)} "$@"\n`
		);
		chmodSync(script, 0o755);
	}
	process.env.PATH = `${folder}:${process.env.PATH}`;
}

/** The calls recorded so far, each as [name, ...arguments]. */
export function recordedCalls() {
	if (!existsSync(log)) return [];
	return readFileSync(log, 'utf8')
		.split('\n')
		.filter(Boolean)
		.map((line) => JSON.parse(line));
}
