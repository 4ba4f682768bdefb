import assert from 'node:assert/strict';
import { randomUUID } from 'node:crypto';
import { after, before, test } from 'node:test';
import { closeProgram, startDriver } from '../lib/driver.mjs';
import { closeFromPage } from '../lib/restart.mjs';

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
	await first.execute((key, value) => localStorage.setItem(key, value), KEY, value);
	await closeFromPage(first);

	const second = await driver.open();
	try {
		assert.equal(await second.execute((key) => localStorage.getItem(key), KEY), value);
		await second.execute((key) => localStorage.removeItem(key), KEY);
	} finally {
		await closeProgram(second);
	}
});
