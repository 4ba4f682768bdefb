import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, test } from 'node:test';
import { closeProgram, startDriver, WINDOW_TITLE } from '../lib/driver.mjs';
import { waitUntilNoWindow } from '../lib/x-window.mjs';

const KEY = 'kelvo-e2e-probe';

let driver;

before(async () => {
	driver = await startDriver();
});

after(async () => {
	await driver?.stop();
});

test('local storage survives closing the window and starting again', async () => {
	const value = randomUUID();
	const first = await driver.open();
	await first.execute(
		(key, value) => {
			localStorage.setItem(key, value);
			// As the title bar's Close button does, once this script has returned: the program
			// ends before it could answer.
			setTimeout(() => window.__KELVO_BRIDGE__.invoke('plugin:window|close'), 100);
		},
		KEY,
		value
	);
	await waitUntilNoWindow(WINDOW_TITLE);
	await closeProgram(first);

	const second = await driver.open();
	try {
		assert.equal(await second.execute((key) => localStorage.getItem(key), KEY), value);
		await second.execute((key) => localStorage.removeItem(key), KEY);
	} finally {
		await closeProgram(second);
	}
});
