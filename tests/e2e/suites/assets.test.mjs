import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { join } from 'node:path';
import { fetchFromPage } from '../lib/page.mjs';
import { useProgramWithTree } from '../lib/program.mjs';

const TEXT = 'Kelvo preview: grüße, 数字 and a newline\n';

describe('files served to the page', () => {
	const program = useProgramWithTree({ 'notes.txt': TEXT, 'name with #?%.txt': 'odd name' });

	const assetUrl = (path) => program.browser.execute((path) => window.__KELVO_BRIDGE__.convertFileSrc(path, 'asset'), path);

	test('the start page answers "/" and "/index.html" with the same bytes', async () => {
		const root = await fetchFromPage(program.browser, 'kelvo://localhost/');
		const index = await fetchFromPage(program.browser, 'kelvo://localhost/index.html');
		assert.equal(root.status, 200);
		assert.equal(index.status, 200);
		assert.match(root.contentType, /^text\/html/);
		assert.match(root.body, /^<!doctype html>/i);
		assert.equal(root.body, index.body);
	});

	test('a page path in other letter case or unknown is not found', async () => {
		for (const path of ['/INDEX.html', '/Index.html', '/index.htm', '/FAVICON.PNG', '/missing.js']) {
			const answer = await fetchFromPage(program.browser, `kelvo://localhost${path}`);
			assert.equal(answer.status, 404, path);
		}
	});

	test('a local text file is served whole through the asset protocol', async () => {
		for (const name of ['notes.txt', 'name with #?%.txt']) {
			const answer = await fetchFromPage(program.browser, await assetUrl(join(program.tree, name)));
			assert.equal(answer.status, 200, name);
		}
		const answer = await fetchFromPage(program.browser, await assetUrl(join(program.tree, 'notes.txt')));
		assert.equal(answer.body, TEXT);
	});

	test('a frame of an opaque origin may not read a local file that the page itself reads', async () => {
		const url = await assetUrl(join(program.tree, 'notes.txt'));
		assert.equal((await fetchFromPage(program.browser, url)).status, 200);
		// A sandboxed frame made by the page's script: its origin is "null", as a hostile
		// document's shown in a frame would be.
		const framed = await program.browser.executeAsync((url, done) => {
			const frame = document.createElement('iframe');
			frame.sandbox = 'allow-scripts';
			frame.hidden = true;
			const onMessage = (event) => {
				if (event.source !== frame.contentWindow) return;
				window.removeEventListener('message', onMessage);
				frame.remove();
				done(event.data);
			};
			window.addEventListener('message', onMessage);
			frame.srcdoc = `<script>
				const report = (outcome) => parent.postMessage({ origin: self.origin, ...outcome }, '*');
				fetch(${JSON.stringify(url)}).then(
					async (response) => report({ status: response.status, body: await response.text() }),
					(error) => report({ failure: String(error) }));
			<\/script>`;
			document.body.append(frame);
		}, url);
		assert.equal(framed.origin, 'null');
		assert.match(framed.failure ?? '', /TypeError/, JSON.stringify(framed));
	});

	test('a missing local file is 404', async () => {
		const answer = await fetchFromPage(program.browser, await assetUrl(join(program.tree, 'absent.txt')));
		assert.equal(answer.status, 404);
	});

	test('no script of the page may read a local file by its file URL', async () => {
		const answer = await fetchFromPage(program.browser, `file://${join(program.tree, 'notes.txt')}`);
		assert.match(answer.failure ?? '', /TypeError/, JSON.stringify(answer));
	});

	test('a byte range of a local file is served as partial content', async () => {
		const bytes = Buffer.from(TEXT);
		const answer = await fetchFromPage(program.browser, await assetUrl(join(program.tree, 'notes.txt')), {
			Range: 'bytes=7-20'
		});
		assert.equal(answer.status, 206);
		assert.equal(answer.contentRange, `bytes 7-20/${bytes.length}`);
		assert.equal(answer.body, bytes.subarray(7, 21).toString());
	});
});
