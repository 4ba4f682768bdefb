// Drives a real GTK file dialog of the program by keystrokes on the X display, as a user at the
// keyboard would: wait for its window, type a path into its location field, accept.
import { execFile } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';
import { waitOnDisplay } from './x-window.mjs';

const run = promisify(execFile);

// How long a dialog may take to show or to close: a bound for a hang, not a wait.
const DIALOG_WAIT_MS = 20_000;

/** The dialog's window once it shows. */
function findWindow(title, timeoutMs) {
	return waitOnDisplay(
		async () => {
			try {
				const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]);
				return stdout.trim().split('\n').pop() || null;
			} catch {
				return null; // not shown yet
			}
		},
		`no dialog titled "${title}" within ${timeoutMs} ms`,
		timeoutMs
	);
}

async function isVisible(id) {
	try {
		const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '.']);
		return stdout.split('\n').includes(id);
	} catch {
		return false;
	}
}

function waitUntilClosed(id, title, timeoutMs) {
	return waitOnDisplay(async () => !(await isVisible(id)), `the window "${title}" did not close`, timeoutMs);
}

/**
 * Waits for the dialog titled `title` and types `path` into its location field (ctrl+L) in place
 * of what the field holds. Returns the dialog's window.
 */
async function typeLocation(title, path, timeoutMs) {
	const id = await findWindow(title, timeoutMs);
	// Keys go to the focused window through the X test extension: GTK ignores keys sent to a
	// window directly as synthetic events.
	await run('xdotool', ['windowactivate', '--sync', id]);
	await run('xdotool', ['key', '--clearmodifiers', 'ctrl+l']);
	await sleep(200);
	await run('xdotool', ['key', '--clearmodifiers', 'ctrl+a']);
	await run('xdotool', ['type', '--delay', '5', path]);
	await sleep(200);
	return id;
}

/**
 * Waits for the save dialog titled `title`, types `path` in place of the proposed name and
 * presses Enter once: a second Enter could answer a question that the dialog asks next. Returns
 * once the dialog has closed.
 */
export async function saveInGtkDialog(title, path, timeoutMs = DIALOG_WAIT_MS) {
	const id = await typeLocation(title, path, timeoutMs);
	await run('xdotool', ['key', 'Return']);
	await waitUntilClosed(id, title, timeoutMs);
}

/**
 * Waits for the message window titled `title` and answers it with `key` ("Return" for its default
 * button, "Escape" to cancel). Returns once it has closed.
 */
export async function answerGtkQuestion(title, key, timeoutMs = DIALOG_WAIT_MS) {
	const id = await findWindow(title, timeoutMs);
	await run('xdotool', ['windowactivate', '--sync', id]);
	await run('xdotool', ['key', key]);
	await waitUntilClosed(id, title, timeoutMs);
}

/**
 * Waits for the dialog titled `title`, types `path` into its location field (ctrl+L) and presses
 * Enter until the dialog closes. Returns once it has closed.
 */
export async function chooseInGtkDialog(title, path, timeoutMs = DIALOG_WAIT_MS) {
	const id = await typeLocation(title, path, timeoutMs);
	const deadline = Date.now() + timeoutMs;
	// Enter chooses the typed folder; should the dialog only have opened it, the next Enter
	// chooses it. No key is sent once the dialog has gone, since it would reach the page.
	while (await isVisible(id)) {
		if (Date.now() > deadline) throw new Error(`the dialog "${title}" did not close`);
		await run('xdotool', ['key', 'Return']);
		await sleep(400);
	}
}
