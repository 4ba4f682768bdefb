import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { join } from 'node:path';
import { invokeFromPage } from '../lib/page.mjs';
import { useProgramWithTree } from '../lib/program.mjs';

// Enough matches that the search splits them over several progress messages (at most 256 each)
// and folders large enough to take several rounds, so the order of the messages shows.
const FOLDERS = ['alpha', 'beta', 'beta/gamma'];
const MATCHES_PER_FOLDER = 250;

function searchTree() {
	const files = { 'top.txt': 'x', 'top.log': 'x' };
	for (const folder of FOLDERS) {
		for (let i = 0; i < MATCHES_PER_FOLDER; i++) files[`${folder}/match-${i}.txt`] = 'x';
		files[`${folder}/other.log`] = 'x';
	}
	return files;
}

/** Runs search_streaming from the page and records its messages and when the answer came. */
function streamFromPage(browser, root) {
	return browser.executeAsync((root, done) => {
		const bridge = window.__KELVO_BRIDGE__;
		const messages = [];
		const channel = new bridge.Channel();
		channel.onmessage = (message) => messages.push(message);
		const finish = (outcome) => {
			const messagesBeforeAnswer = messages.length;
			// Anything that still arrives after the answer would show up here.
			setTimeout(() => done({ ...outcome, messagesBeforeAnswer, messages }), 300);
		};
		bridge
			.invoke('search_streaming', {
				query: {
					filters: [
						{ id: 1, type: 'extension', value: 'txt', value2: '', unit: '' },
						{ id: 2, type: 'file_only', value: '', value2: '', unit: '' }
					]
				},
				roots: [root],
				limit: 10000,
				runId: 1,
				onEvent: channel
			})
			.then(
				(value) => finish({ ok: true, value }),
				(error) => finish({ ok: false, reason: String(error) })
			);
	}, root);
}

describe('commands called from the page', () => {
	const program = useProgramWithTree(searchTree());

	test('list_search_roots answers the mounted file systems, "/" first', async () => {
		const answer = await invokeFromPage(program.browser, 'list_search_roots');
		assert.equal(answer.ok, true, answer.reason);
		assert.ok(Array.isArray(answer.value));
		assert.equal(answer.value[0], '/');
		assert.ok(answer.value.every((root) => typeof root === 'string' && root.startsWith('/')));
	});

	test('an unknown command is rejected with its plain text', async () => {
		assert.deepEqual(await invokeFromPage(program.browser, 'no_such_command', { a: 1 }), {
			ok: false,
			reason: 'Command no_such_command not found',
			type: 'string'
		});
	});

	test('an operation the page was not granted is refused', async () => {
		assert.deepEqual(await invokeFromPage(program.browser, 'plugin:window|hide'), {
			ok: false,
			reason: 'plugin:window|hide not allowed',
			type: 'string'
		});
	});

	test('a message that does not carry the bridge key gets no answer from a command', async () => {
		// Posted straight to the shell's message handler, as a script without the key could.
		const replies = await program.browser.executeAsync((done) => {
			const post = (message) =>
				window.webkit.messageHandlers.kelvo.postMessage(JSON.stringify(message)).then(
					(reply) => String(reply),
					(error) => `rejected: ${error}`
				);
			Promise.all([
				post({ cmd: 'list_search_roots', args: {} }),
				post({ key: 'AAAAAAAAAAAAAAAAAAAA', cmd: 'list_search_roots', args: {} })
			]).then(done);
		});
		for (const reply of replies) assert.doesNotMatch(reply, /^1\[/, 'the command answered');
		assert.doesNotMatch(replies.join(), /"\/"/);
	});

	test('a streaming search delivers its messages in order, "completed" last and before the answer', async () => {
		const outcome = await streamFromPage(program.browser, program.tree);
		assert.equal(outcome.ok, true, outcome.reason);
		assert.equal(outcome.value, null);

		const { messages } = outcome;
		assert.equal(outcome.messagesBeforeAnswer, messages.length, 'a message arrived after the answer');
		const completed = messages.filter((message) => message.event === 'completed');
		assert.equal(completed.length, 1);
		assert.equal(messages.at(-1).event, 'completed');
		const progress = messages.slice(0, -1);
		assert.ok(progress.every((message) => message.event === 'progress'));
		assert.ok(progress.length >= 3, `only ${progress.length} progress messages`);

		// Running totals never go back, and a folder finishes only after it started.
		const started = new Set();
		let seen = 0;
		let previous = { scannedFolders: 0, totalResults: 0 };
		for (const { data } of progress) {
			assert.ok(data.scannedFolders >= previous.scannedFolders);
			assert.ok(data.totalResults >= previous.totalResults);
			data.startedFolders.forEach((folder) => started.add(folder));
			for (const folder of data.finishedFolders) assert.ok(started.has(folder), `${folder} finished before it started`);
			seen += data.entries.length;
			assert.ok(seen <= data.totalResults, 'matches arrived ahead of their running total');
			previous = data;
		}

		const paths = progress.flatMap(({ data }) => data.entries.map((entry) => entry.path));
		const expected = ['top.txt', ...FOLDERS.flatMap((folder) =>
			Array.from({ length: MATCHES_PER_FOLDER }, (_, i) => `${folder}/match-${i}.txt`)
		)].map((relative) => join(program.tree, relative));
		assert.equal(paths.length, expected.length);
		assert.deepEqual(new Set(paths), new Set(expected));
		assert.deepEqual(completed[0].data, {
			scannedFolders: FOLDERS.length + 1,
			totalResults: expected.length,
			truncated: false
		});
	});
});
