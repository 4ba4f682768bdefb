// Watches the X display for the program's window, to tell when it became visible.
import { execFile } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';

const run = promisify(execFile);

async function isViewable(title) {
	try {
		const { stdout } = await run('xwininfo', ['-name', title]);
		return /Map State:\s+IsViewable/.test(stdout);
	} catch {
		return false; // no such window yet
	}
}

/**
 * Polls until a window with the title is viewable. `visibleAt` resolves with the first moment
 * it was seen so (epoch milliseconds) and rejects after `timeoutMs`.
 */
export function watchWindowVisibility(title, timeoutMs = 30_000) {
	let stopped = false;
	const visibleAt = (async () => {
		const deadline = Date.now() + timeoutMs;
		while (!stopped && Date.now() < deadline) {
			if (await isViewable(title)) return Date.now();
		}
		throw new Error(`no viewable window titled "${title}" within ${timeoutMs} ms`);
	})();
	return {
		visibleAt,
		stop: () => {
			stopped = true;
		}
	};
}

/** The size of the window with the title as the display has it, or null while there is none. */
export async function windowSize(title) {
	try {
		const { stdout } = await run('xwininfo', ['-name', title]);
		const [, width, height] = /Width:\s+(\d+)[\s\S]*Height:\s+(\d+)/.exec(stdout) ?? [];
		return width === undefined ? null : { width: Number(width), height: Number(height) };
	} catch {
		return null;
	}
}

/** Whether any window with the title exists on the display, mapped or not. */
export async function windowExists(title) {
	try {
		await run('xwininfo', ['-name', title]);
		return true;
	} catch {
		return false;
	}
}

/**
 * Waits until `check` gives a value (anything but false, null or undefined) and returns it. The
 * display tells of a window's coming and going only when asked, so it is asked again every
 * 50 ms; `timeoutMs` only ends a wait that would never end, with `failure` as the error.
 */
export async function waitOnDisplay(check, failure, timeoutMs = 20_000) {
	const deadline = Date.now() + timeoutMs;
	for (;;) {
		const value = await check();
		if (value !== false && value !== null && value !== undefined) return value;
		if (Date.now() > deadline) throw new Error(failure);
		await sleep(50);
	}
}

export function waitUntilNoWindow(title, timeoutMs) {
	return waitOnDisplay(
		async () => !(await windowExists(title)),
		`the window "${title}" did not go away`,
		timeoutMs
	);
}
