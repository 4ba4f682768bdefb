// Starts WebKitWebDriver and opens WebDriver sessions on the program's test executable.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import { remote } from 'webdriverio';
import { descendants, processName } from './processes.mjs';
import { waitUntilNoWindow } from './x-window.mjs';

export const WINDOW_TITLE = 'Kelvo Search';

const DRIVER_START_TIMEOUT_MS = 15_000;

/** The executable under test: the program with automation allowed. */
export function programPath() {
	const path = process.env.KELVO_E2E_PROGRAM;
	if (!path) throw new Error('KELVO_E2E_PROGRAM must name the test executable (scripts/test-e2e.sh sets it)');
	return path;
}

function freePort() {
	return new Promise((resolve, reject) => {
		const server = createServer();
		server.unref();
		server.on('error', reject);
		server.listen(0, '127.0.0.1', () => {
			const { port } = server.address();
			server.close(() => resolve(port));
		});
	});
}

async function waitForDriver(port, child) {
	const deadline = Date.now() + DRIVER_START_TIMEOUT_MS;
	while (Date.now() < deadline) {
		if (child.exitCode !== null) throw new Error(`WebKitWebDriver exited with ${child.exitCode}`);
		try {
			const response = await fetch(`http://127.0.0.1:${port}/status`);
			if (response.ok) return;
		} catch {
			// not listening yet
		}
		await sleep(50);
	}
	throw new Error('WebKitWebDriver did not start');
}

/** Kills the process `pid` unless it has gone, or its pid now names another program. */
function killIfStill(pid, name) {
	try {
		if (processName(pid) === name) process.kill(pid, 'SIGKILL');
	} catch {
		// gone meanwhile
	}
}

/** A WebKitWebDriver listening on a port of its own, started with `args`. */
async function launchDriver(args = []) {
	const port = await freePort();
	const child = spawn('WebKitWebDriver', [`--port=${port}`, ...args], { stdio: ['ignore', 'inherit', 'inherit'] });
	await waitForDriver(port, child);
	return {
		port,
		stop: async () => {
			if (child.exitCode !== null) return;
			// Taken while the driver is still their parent: a driver whose session ended with a dead
			// page exits and leaves its program running, which holds the test's output open for ever.
			const below = descendants(child.pid);
			const exited = new Promise((resolve) => child.once('exit', resolve));
			child.kill('SIGTERM');
			await exited;
			for (const [pid, { name }] of below) killIfStill(pid, name);
		}
	};
}

/** A running WebKitWebDriver; `open()` starts a new instance of the program under it. */
export async function startDriver() {
	const driver = await launchDriver();
	return { open: () => openProgram(driver.port), stop: driver.stop };
}

async function openSession(port, capabilities) {
	const browser = await remote({
		hostname: '127.0.0.1',
		port,
		logLevel: 'silent',
		connectionRetryCount: 0,
		// Element commands and waitFor* wait this long for their element: a busy machine may take
		// seconds to load a view's chunk or lay out a change, and nothing waits less.
		waitforTimeout: 20_000,
		capabilities: { ...capabilities, 'wdio:enforceWebDriverClassic': true }
	});
	await browser.setTimeout({ script: 30_000 });
	return browser;
}

async function openProgram(port) {
	const browser = await openSession(port, {
		'webkitgtk:browserOptions': { binary: programPath(), args: [] }
	});
	await waitForShell(browser);
	return browser;
}

/** The address of the inspector server that WebKitWebDriver told the program `pid` to run. */
function inspectorAddress(pid) {
	const variable = readFileSync(`/proc/${pid}/environ`, 'utf8')
		.split('\0')
		.find((entry) => entry.startsWith('WEBKIT_INSPECTOR_SERVER='));
	if (!variable) throw new Error(`the program ${pid} runs no inspector server`);
	return variable.slice(variable.indexOf('=') + 1);
}

/**
 * A new session on the program already running as `pid`, through a driver of its own that
 * reaches it at its inspector server. WebKit ends a program's automation session when the page's
 * process dies, and the driver that started the program cannot open another in it. The returned
 * `stop()` ends that driver, not the program.
 */
export async function attachToProgram(pid) {
	const driver = await launchDriver([`--target=${inspectorAddress(pid)}`]);
	try {
		return { browser: await openSession(driver.port, {}), stop: driver.stop };
	} catch (error) {
		await driver.stop();
		throw error;
	}
}

/** Waits until the page's window shell has rendered inside the program's window. */
export async function waitForShell(browser) {
	await browser.waitUntil(
		() =>
			browser.execute(
				() => document.readyState === 'complete' && document.querySelector('main') !== null
			),
		{ timeout: 20_000, interval: 50, timeoutMsg: 'the page did not render its window shell' }
	);
}

/**
 * Ends a session and waits until the program's window has left the display, so the next
 * program's window is the only one with its title. The program may already have closed.
 */
export async function closeProgram(browser) {
	try {
		await browser.deleteSession();
	} catch {
		// the program is gone already
	}
	await waitUntilNoWindow(WINDOW_TITLE);
}

/**
 * Closes the program of `browser` (if one was opened) and stops its driver (if one started), the
 * driver even when the close fails: a driver left running keeps the suite from ever ending.
 */
export async function closeProgramAndDriver(browser, driver) {
	try {
		if (browser) await closeProgram(browser);
	} finally {
		await driver?.stop();
	}
}
