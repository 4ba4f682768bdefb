import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { totalmem } from 'node:os';
import { after, afterEach, before, beforeEach, describe, test } from 'node:test';
import { promisify } from 'node:util';
import { attachToProgram, closeProgram, startDriver, waitForShell, WINDOW_TITLE } from '../lib/driver.mjs';
import { answerGtkQuestion } from '../lib/gtk-dialog.mjs';
import { growWithoutEnd } from '../lib/hostile-previews.mjs';
import { invokeFromPage } from '../lib/page.mjs';
import { isRunning, memoryOf, ownProcesses, programPid, webProcessPid } from '../lib/processes.mjs';
import { waitOnDisplay, waitUntilNoWindow } from '../lib/x-window.mjs';

const run = promisify(execFile);

const FAILURE_DIALOG = 'Page Stopped Working';
// How long the program may take to end a frozen page (the web view marks it unresponsive 3 s after
// it leaves input unanswered, the program ends it 10 s later) or one past its memory limit, and to
// start it again on a busy machine: a bound for a page that never comes back, not a wait.
const PAGE_END_BOUND_MS = 60_000;
// Far past any limit the program sets (2 GiB at most): a page this large was not ended, and the
// test stops it before it takes the machine.
const RUNAWAY_MIB = 4096;
// The page's memory limit on this machine (src/app/page_memory_limit.h): 2 GiB, a quarter of a
// smaller machine, never under 1 GiB.
const PAGE_LIMIT_MIB = Math.min(2048, Math.max(1024, totalmem() / 4 / 2 ** 20));
// How far past it a page that takes memory fast may get before the program, reading its memory
// four times a second, has ended it.
const PAST_LIMIT_MIB = 512;

/** The web content processes now running: the page's. */
function pageProcesses() {
	const pids = ownProcesses('WebKitWebProces');
	assert.notEqual(pids.length, 0, 'no web content process runs');
	// The page's own: a file preview's view, and the one started ahead for the next, have
	// processes of their own, started after the page's.
	return [webProcessPid()];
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
	await waitOnDisplay(() => replaced(killed), 'no new web content process started after the page\'s was killed');
}

/** Whether none of the web content processes `pages` runs and a new one has taken their place. */
function replaced(pages) {
	return pages.every((pid) => !isRunning(pid)) && ownProcesses('WebKitWebProces').some((pid) => !pages.includes(pid));
}

/** Gives the program's window the focus, so keys pressed on the display go to its page. */
async function focusWindow() {
	const { stdout } = await run('xdotool', ['search', '--onlyvisible', '--name', `^${WINDOW_TITLE}$`]);
	await run('xdotool', ['windowactivate', '--sync', stdout.trim().split('\n').pop()]);
}

/**
 * Sets the page's script looping forever with a key pressed on the window, as a user's key may set
 * a page's endless script going: that key is then left unanswered, and the web view asks whether
 * its page still answers only when it hands it input. A key before it, which the page only notes,
 * shows that keys reach the page.
 */
async function freezePageByKey(browser) {
	await focusWindow();
	await browser.execute(() => {
		window.__keysSeen = 0;
		window.addEventListener('keydown', () => (window.__keysSeen += 1), true);
	});
	await run('xdotool', ['key', 'shift']);
	await browser.waitUntil(async () => (await browser.execute(() => window.__keysSeen)) > 0, {
		timeout: 20_000,
		interval: 50,
		timeoutMsg: 'a key pressed on the window did not reach the page'
	});
	await browser.execute(() => {
		window.addEventListener(
			'keydown',
			() => {
				for (;;);
			},
			{ capture: true, once: true }
		);
	});
	await run('xdotool', ['key', 'Escape']);
}

/** Freezes the page and waits until the program has ended it and started a new one; gives ms. */
async function freezePageAndWaitForReload(browser) {
	const frozen = pageProcesses();
	await freezePageByKey(browser);
	const start = performance.now();
	await waitOnDisplay(() => replaced(frozen), 'the frozen page was not ended and started again', PAGE_END_BOUND_MS);
	return performance.now() - start;
}

/**
 * Makes the page's script take memory without end, 32 MiB at a time with a pause between, as a
 * page could go on doing between its other work.
 */
function growBetweenTasks() {
	const hoard = [];
	(function grow() {
		hoard.push(new Uint8Array(32 << 20).fill(1));
		setTimeout(grow, 50);
	})();
}

/**
 * Runs `grow` in the page with `args`, a script that takes memory without end, and waits until
 * the program has ended the page and started a new one. Gives the highest resident memory seen of
 * the page's process, in MiB.
 */
async function growPageAndWaitForReload(browser, grow = growBetweenTasks, ...args) {
	const [page, ...others] = pageProcesses();
	assert.deepEqual(others, [], 'one web content process runs the page');
	await browser.execute(grow, ...args);
	let peakMiB = 0;
	await waitOnDisplay(
		() => {
			peakMiB = Math.max(peakMiB, memoryOf(page)?.peakMiB ?? 0);
			if (peakMiB > RUNAWAY_MIB) throw new Error(`the page grew past ${RUNAWAY_MIB} MiB without being ended`);
			return replaced([page]);
		},
		'the page that grew without end was not ended and started again',
		PAGE_END_BOUND_MS
	);
	return peakMiB;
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

	test('a page stuck in an endless script is ended and loaded again, whose close button then ends the program', async () => {
		const ms = await freezePageAndWaitForReload(browser);
		const page = await attachWhenAnswering();
		console.log(`a frozen page was ended and started again ${(ms / 1000).toFixed(1)} s after it froze`);

		await (await page.$('header button[aria-label="Close"]')).click().catch(() => {});
		await waitForEnd(pid);
		await waitUntilNoWindow(WINDOW_TITLE);
	});

	test('a page whose script takes memory without ever yielding is ended near its memory limit and loaded again', async () => {
		// A head start between tasks, below the limit; then its own thread never comes back to the
		// web view's memory check, and it would be far past the limit by the time it could be ended
		// for standing still: only the program's watch of its memory from outside ends it near it.
		const peakMiB = await growPageAndWaitForReload(browser, growWithoutEnd, PAGE_LIMIT_MIB - 768);
		console.log(`a page that grew without yielding was ended at ${peakMiB.toFixed(0)} MiB resident`);
		assert.ok(peakMiB < PAGE_LIMIT_MIB + PAST_LIMIT_MIB, `the page was ended at ${peakMiB.toFixed(0)} MiB, past its limit of ${PAGE_LIMIT_MIB} MiB`);
		await attachWhenAnswering();
	});

	test('ends for passing the memory limit and for standing still count with a crash towards the three within a minute', async () => {
		const peakMiB = await growPageAndWaitForReload(browser);
		console.log(`a page that grew without end was ended at ${peakMiB.toFixed(0)} MiB resident`);
		await freezePageAndWaitForReload(await attachWhenAnswering());
		await attachWhenAnswering();
		killPage();
		await answerGtkQuestion(FAILURE_DIALOG, 'Return');
		await waitForEnd(pid);
		await waitUntilNoWindow(WINDOW_TITLE);
	});
});
