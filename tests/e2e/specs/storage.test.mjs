import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, test } from 'node:test';
import { setTimeout as sleep } from 'node:timers/promises';
import { closeProgram, startDriver } from '../lib/driver.mjs';
import { windowExists } from '../lib/x-window.mjs';

const KEY = 'kelvo-e2e-probe';

let driver;

before(async () => {
	driver = await startDriver();
});

after(async () => {
	await driver?.stop();
});

async function waitUntilWindowGone() {
	const deadline = Date.now() + 15_000;
	while (await windowExists('Kelvo Search')) {
		if (Date.now() > deadline) throw new Error('the window did not close');
		await sleep(50);
	}
}

test('local storage survives closing the window and starting again', async () => {
	const value = randomUUID();
	const first = await driver.open();
	await first.execute(
		(key, value) => {
			localStorage.setItem(key, value);
			// As the title bar's Close button does; the program ends before it could answer.
			window.__KELVO_BRIDGE__.invoke('plugin:window|close');
		},
		KEY,
		value
	);
	await waitUntilWindowGone();
	await closeProgram(first);

	const second = await driver.open();
	try {
		assert.equal(await second.execute((key) => localStorage.getItem(key), KEY), value);
		await second.execute((key) => localStorage.removeItem(key), KEY);
	} finally {
		await closeProgram(second);
	}
});
