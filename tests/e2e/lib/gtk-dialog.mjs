// Drives a real GTK file dialog of the program by keystrokes on the X display, as a user at the
// keyboard would: wait for its window, type a path into its location field, accept.
import { execFile } from 'node:child_process';
import { setTimeout as sleep } from 'node:timers/promises';
import { promisify } from 'node:util';

const run = promisify(execFile);

async function findWindow(title, timeoutMs) {
	const deadline = Date.now() + timeoutMs;
	while (Date.now() < deadline) {
		try {
			const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]);
			const id = stdout.trim().split('\n').pop();
			if (id) return id;
		} catch {
			// not shown yet
		}
		await sleep(100);
	}
	throw new Error(`no dialog titled "${title}" within ${timeoutMs} ms`);
}

async function isVisible(id) {
	try {
		const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', '.']);
		return stdout.split('\n').includes(id);
	} catch {
		return false;
	}
}

async function waitUntilClosed(id, title, timeoutMs) {
	const deadline = Date.now() + timeoutMs;
	while (await isVisible(id)) {
		if (Date.now() > deadline) throw new Error(`the window "${title}" did not close`);
		await sleep(100);
	}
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
export async function saveInGtkDialog(title, path, timeoutMs = 15_000) {
	const id = await typeLocation(title, path, timeoutMs);
	await run('xdotool', ['key', 'Return']);
	await waitUntilClosed(id, title, timeoutMs);
}

/**
 * Waits for the message window titled `title` and answers it with `key` ("Return" for its default
 * button, "Escape" to cancel). Returns once it has closed.
 */
export async function answerGtkQuestion(title, key, timeoutMs = 15_000) {
	const id = await findWindow(title, timeoutMs);
	await run('xdotool', ['windowactivate', '--sync', id]);
	await run('xdotool', ['key', key]);
	await waitUntilClosed(id, title, timeoutMs);
}

/**
 * Waits for the dialog titled `title`, types `path` into its location field (ctrl+L) and presses
 * Enter until the dialog closes. Returns once it has closed.
 */
export async function chooseInGtkDialog(title, path, timeoutMs = 15_000) {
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
