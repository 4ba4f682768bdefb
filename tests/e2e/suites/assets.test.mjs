import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { afterPostedMessages } from '../lib/frames.mjs';
import { fetchFromPage } from '../lib/page.mjs';
import { inPreview, waitForPreviewWindow } from '../lib/preview-view.mjs';
import { descriptorsOf, programPid, waitUntilIdle } from '../lib/processes.mjs';
import { useProgramWithTree } from '../lib/program.mjs';
import { makeSparseFile } from '../lib/tree.mjs';

const TEXT = 'Kelvo preview: grüße, 数字 and a newline\n';
// The largest file the program answers whole (its limit of whole-file reads).
const WHOLE_FILE_LIMIT = 64 * 1024 * 1024;
const RELEASE_TIMEOUT_MS = 20_000;

/**
 * Waits until the program holds no descriptor of `path` and has been idle for a whole second
 * since; gives how long that took, in ms.
 */
async function waitUntilReleased(browser, pid, path) {
	const start = performance.now();
	await waitUntilIdle(browser, pid, {
		busy: () => descriptorsOf(pid, path) !== 0,
		timeout: RELEASE_TIMEOUT_MS,
		what: 'the program holds the file open or keeps a processor busy'
	});
	return performance.now() - start;
}

describe('files served to a preview', () => {
	const program = useProgramWithTree({ 'notes.txt': TEXT, 'name with #?%.txt': 'odd name' });

	const assetUrl = (path) => program.browser.execute((path) => window.__KELVO_BRIDGE__.convertFileSrc(path, 'asset'), path);

	/**
	 * Opens a preview of `path` as the page's own code does, and runs `look()` in the preview's
	 * window: only the preview a file was opened for may read it.
	 */
	async function inPreviewOf(path, look) {
		const { browser } = program;
		await browser.executeAsync((path, done) => {
			const bridge = window.__KELVO_BRIDGE__;
			const onEvent = new bridge.Channel();
			const place = { x: 40, y: 40, width: 400, height: 300 };
			bridge.invoke('plugin:preview|open', { path, kind: 'text', theme: 'light', ...place, onEvent }).then(done, done);
		}, path);
		try {
			await waitForPreviewWindow(browser);
			return await inPreview(browser, look);
		} finally {
			await browser.executeAsync((done) => window.__KELVO_BRIDGE__.invoke('plugin:preview|close').then(done, done));
		}
	}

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

	test('a local text file is served whole to its preview, and to nothing else', async () => {
		const { browser } = program;
		for (const name of ['notes.txt', 'name with #?%.txt']) {
			const url = await assetUrl(join(program.tree, name));
			const otherUrl = await assetUrl(join(program.tree, name === 'notes.txt' ? 'name with #?%.txt' : 'notes.txt'));
			const [own, other] = await inPreviewOf(join(program.tree, name), async () => [
				await fetchFromPage(browser, url),
				await fetchFromPage(browser, otherUrl)
			]);
			assert.equal(own.status, 200, name);
			assert.match(other.failure ?? String(other.status), /TypeError|403/, `${name}: ${JSON.stringify(other)}`);
			// The page itself reads no file.
			const page = await fetchFromPage(browser, url);
			assert.match(page.failure ?? String(page.status), /TypeError|403/, JSON.stringify(page));
		}
		const notes = await assetUrl(join(program.tree, 'notes.txt'));
		const answer = await inPreviewOf(join(program.tree, 'notes.txt'), () => fetchFromPage(browser, notes));
		assert.equal(answer.body, TEXT);
	});

	test('no document of an opaque origin gets to ask for a local file that the preview itself reads', async () => {
		const { browser } = program;
		const url = await assetUrl(join(program.tree, 'notes.txt'));
		// What the frames the preview's script made have come to: the program takes requests up in
		// order, so its answer to a fetch made after the frames came follows its decisions on them,
		// and the page takes posted messages in the order they were posted.
		const afterFramesDecided = async () => {
			assert.equal((await fetchFromPage(browser, url)).status, 200);
			await afterPostedMessages(browser);
		};
		const framed = await inPreviewOf(join(program.tree, 'notes.txt'), async () => {
			assert.equal((await fetchFromPage(browser, url)).status, 200);
			// A sandboxed frame made by the preview's script would have the origin "null", as a
			// hostile document's shown in a frame would, and the asset scheme refuses that origin
			// (its answers to every origin but the program's are tested on the answer itself, in the
			// back end's tests). No view gives a frame a document, so no such request can even be
			// made here: the frame's script never runs to make it.
			await browser.execute((url) => {
				const frame = document.createElement('iframe');
				frame.sandbox = 'allow-scripts';
				frame.hidden = true;
				const probe = { frame, reports: [] };
				probe.onMessage = (event) => {
					if (event.source === frame.contentWindow) probe.reports.push(event.data);
				};
				window.__assetFrameProbe = probe;
				window.addEventListener('message', probe.onMessage);
				frame.srcdoc = `<script>
					const report = (outcome) => parent.postMessage({ origin: self.origin, ...outcome }, '*');
					fetch(${JSON.stringify(url)}).then(
						async (response) => report({ status: response.status, body: await response.text() }),
						(error) => report({ failure: String(error) }));
				<\/script>`;
				document.body.append(frame);
			}, url);
			await afterFramesDecided();
			await afterFramesDecided();
			return browser.execute(() => {
				const { frame, reports, onMessage } = window.__assetFrameProbe;
				window.removeEventListener('message', onMessage);
				frame.remove();
				return reports;
			});
		});
		assert.deepEqual(framed, []);
	});

	test('a missing local file is 404', async () => {
		const missing = join(program.tree, 'absent.txt');
		const url = await assetUrl(missing);
		const answer = await inPreviewOf(missing, () => fetchFromPage(program.browser, url));
		assert.equal(answer.status, 404);
	});

	test('no script of the page may read a local file by its file URL', async () => {
		const answer = await fetchFromPage(program.browser, `file://${join(program.tree, 'notes.txt')}`);
		assert.match(answer.failure ?? '', /TypeError/, JSON.stringify(answer));
	});

	test('fetches that the page drops before their answers leave nothing reading the file', async () => {
		// Each answer, once begun, would stream 64 MiB: two hundred of them read for well over a
		// minute, so what is left after the aborts is plain long before the bound runs out.
		const file = makeSparseFile(program.tree, 'at-limit.bin', WHOLE_FILE_LIMIT);
		const url = await assetUrl(file);
		const pid = programPid();
		const later = await inPreviewOf(file, async () => {
			await program.browser.execute((url) => {
				for (let i = 0; i < 200; i += 1) {
					const controller = new AbortController();
					fetch(url, { signal: controller.signal }).catch(() => {});
					controller.abort();
				}
			}, url);
			// The program takes requests up in order: once a later one is answered, it has taken up
			// (and opened the file for) every dropped one.
			return fetchFromPage(program.browser, url, { Range: 'bytes=0-0' });
		});
		assert.equal(later.status, 206);
		const ms = await waitUntilReleased(program.browser, pid, file);
		console.log(`200 dropped fetches released after ${(ms / 1000).toFixed(1)} s`);
	});

	test("a file that holds less than its answer promised fails the page's read", async (t) => {
		// A kernel attribute file reports 4096 bytes but holds a few dozen: its answer ends early
		// every time, as one of a file cut short while it streams does.
		const path = '/sys/kernel/mm/transparent_hugepage/enabled';
		const size = statSync(path, { throwIfNoEntry: false })?.size;
		if (size !== 4096) {
			t.skip(`${path} is absent here or reports ${size} bytes, not the 4096 it reports while holding fewer`);
			return;
		}
		const url = await assetUrl(path);
		const outcome = await inPreviewOf(path, () => program.browser.executeAsync((url, done) => {
			fetch(url).then(
				(response) =>
					response.text().then(
						(body) => done({ status: response.status, read: body.length }),
						(error) => done({ status: response.status, readFailure: String(error) })
					),
				(error) => done({ fetchFailure: String(error) })
			);
		}, url));
		assert.equal(outcome.status, 200, JSON.stringify(outcome));
		assert.match(outcome.readFailure ?? '', /TypeError/, JSON.stringify(outcome));
	});

	test('a byte range of a local file is served as partial content', async () => {
		const bytes = Buffer.from(TEXT);
		const url = await assetUrl(join(program.tree, 'notes.txt'));
		const answer = await inPreviewOf(join(program.tree, 'notes.txt'), () =>
			fetchFromPage(program.browser, url, { Range: 'bytes=7-20' })
		);
		assert.equal(answer.status, 206);
		assert.equal(answer.contentRange, `bytes 7-20/${bytes.length}`);
		assert.equal(answer.body, bytes.subarray(7, 21).toString());
	});
});
