import assert from 'node:assert/strict';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import { attachToProgram, closeProgram, startDriver, waitForShell, WINDOW_TITLE } from '../lib/driver.mjs';
import { answerGtkQuestion } from '../lib/gtk-dialog.mjs';
import { invokeFromPage } from '../lib/page.mjs';
import { isRunning, ownProcesses, programPid } from '../lib/processes.mjs';
import { waitOnDisplay, waitUntilNoWindow } from '../lib/x-window.mjs';

const FAILURE_DIALOG = 'Page Stopped Working';

/** The web content processes now running: the page's. */
function pageProcesses() {
	const pids = ownProcesses('WebKitWebProces');
	assert.notEqual(pids.length, 0, 'no web content process runs');
	return pids;
}

/** Kills the page's processes as a crash would; gives their pids. */
function killPage() {
	const killed = pageProcesses();
	for (const pid of killed) process.kill(pid, 'SIGKILL');
	return killed;
}

/**
 * Kills the page's processes and waits until a new one has taken their place, so the program
 * has seen the end before anything looks at the page again.
 */
async function killPageAndWaitForReload() {
	const killed = killPage();
	await waitOnDisplay(
		() => killed.every((pid) => !isRunning(pid)) && ownProcesses('WebKitWebProces').some((pid) => !killed.includes(pid)),
		'no new web content process started after the page\'s was killed'
	);
}

function waitForEnd(pid) {
	return waitOnDisplay(() => !isRunning(pid), `the program ${pid} did not end`);
}

describe('the page\'s process ending', () => {
	let driver;
	let browser;
	let pid;
	const sessions = [];

	/** A session on the page once it has rendered again and answers through its bridge. */
	async function attachWhenAnswering() {
		const session = await attachToProgram(pid);
		sessions.push(session);
		await waitForShell(session.browser);
		await session.browser.waitUntil(
			async () => (await invokeFromPage(session.browser, 'plugin:window|is_visible').catch(() => null))?.ok === true,
			{ timeout: 20_000, interval: 50, timeoutMsg: 'the page did not answer through its bridge again' }
		);
		return session.browser;
	}

	before(async () => {
		driver = await startDriver();
	});

	beforeEach(async () => {
		await waitUntilNoWindow(WINDOW_TITLE);
		browser = await driver.open();
		pid = programPid();
	});

	afterEach(async () => {
		for (const session of sessions.splice(0)) {
			await session.browser.deleteSession().catch(() => {});
			await session.stop();
		}
		// A failed test may leave the program running without a session that could close it.
		if (isRunning(pid)) process.kill(pid, 'SIGTERM');
		await closeProgram(browser);
	});

	after(async () => {
		await driver?.stop();
	});

	test('reloads the page, whose close button then ends the program', async () => {
		await killPageAndWaitForReload();
		const page = await attachWhenAnswering();

		// The program may end before the click's answer reaches the driver.
		await (await page.$('header button[aria-label="Close"]')).click().catch(() => {});
		await waitForEnd(pid);
		await waitUntilNoWindow(WINDOW_TITLE);
	});

	test('a third end within a minute shows an error and ends the program once it is closed', async () => {
		for (let reload = 0; reload < 2; reload++) {
			await killPageAndWaitForReload();
			await attachWhenAnswering();
		}
		killPage();
		await answerGtkQuestion(FAILURE_DIALOG, 'Return');
		await waitForEnd(pid);
		await waitUntilNoWindow(WINDOW_TITLE);
	});
});
