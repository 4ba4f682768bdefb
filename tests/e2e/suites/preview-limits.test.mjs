// Previews of files built to hurt, in the real window: a named pipe named as media, SVG documents
// built to take all memory, and pictures and videos of a few bytes that decode to gigabytes.
// Each is refused or bounded by the preview itself, the window keeps answering, its page's web
// process stays as it was and the preview's own process no larger than an ordinary preview's;
// ordinary files of the same kinds (an SVG drawing, a 5 MB map, a 50-megapixel photograph) still
// show.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { closeSync, constants, openSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { animatedPng, blackPng, entityBomb, runLengthAvi, runLengthBmp, svgMap, useBomb } from '../lib/hostile-files.mjs';
import {
	closeWithEscape,
	connectionCounter,
	openPreviewOf,
	previewPeakMiB,
	refusedAsTooLarge,
	refusedWith
} from '../lib/previews.mjs';
import { inPreview } from '../lib/preview-view.mjs';
import { useProgramWithTree } from '../lib/program.mjs';
import * as results from '../lib/results-page.mjs';
import * as page from '../lib/search-page.mjs';

const WAIT = { timeout: 60_000, interval: 50 };

// 8688 x 5792: a 50-megapixel photograph's size.
const PHOTO = { width: 8688, height: 5792 };

function limitsTree() {
	return {
		'pl-entities.svg': entityBomb(),
		'pl-uses.svg': useBomb(),
		'pl-map.svg': svgMap(),
		'pl-run-length.bmp': runLengthBmp(23000, 23000),
		'pl-deflated.png': blackPng(23000, 23000),
		'pl-animated.png': animatedPng(7000, 8000, 2),
		'pl-photo.png': blackPng(PHOTO.width, PHOTO.height),
		'pl-frames.mp4': runLengthAvi(16000, 16000),
		'pl-frames.mp3': runLengthAvi(16000, 16000)
	};
}

/** Whether anything holds the named pipe open for reading: opening it to write does not wait to find out. */
function pipeHasReader(path) {
	try {
		closeSync(openSync(path, constants.O_WRONLY | constants.O_NONBLOCK));
		return true;
	} catch (error) {
		if (error.code === 'ENXIO') return false;
		throw error;
	}
}

/** Waits until the preview's page shows the picture; its natural size. */
async function shownPicture(browser, name) {
	const size = () =>
		inPreview(browser, () =>
			browser.execute((name) => {
				const image = [...document.querySelectorAll('img')].find((image) => image.alt === name);
				return image?.naturalWidth > 0 ? { width: image.naturalWidth, height: image.naturalHeight } : null;
			}, name)
		);
	return browser.waitUntil(size, { ...WAIT, timeoutMsg: `${name} is not shown` });
}

describe('previews of files built to hurt', () => {
	const program = useProgramWithTree(limitsTree());
	let root;
	let listener;

	before(async () => {
		for (const name of ['pl-pipe.mp4', 'pl-pipe.mp3']) {
			const made = spawnSync('mkfifo', [join(program.tree, name)]);
			assert.equal(made.status, 0, `mkfifo failed: ${made.stderr}`);
		}
		listener = await connectionCounter();
		const address = `http://127.0.0.1:${listener.address().port}`;
		writeFileSync(
			join(program.tree, 'pl-linked.svg'),
			`<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="300" height="150">` +
				`<rect width="300" height="150" fill="teal"/><image xlink:href="${address}/picture.png" width="300" height="150"/>` +
				`<style>@import url("${address}/style.css");</style></svg>\n`
		);
	});

	after(() => listener?.close());

	const path = (name) => `${root}/${name}`;

	let ordinaryPeak;
	/** The peak of a preview's process that showed an ordinary picture, the SVG drawing; measured once. */
	async function ordinaryPreviewPeak() {
		if (ordinaryPeak === undefined) {
			await openPreviewOf(program.browser, path('pl-linked.svg'));
			await shownPicture(program.browser, 'pl-linked.svg');
			ordinaryPeak = await previewPeakMiB(program.browser);
			await closeWithEscape(program.browser);
		}
		return ordinaryPeak;
	}

	const refused = async (name, body, mib) =>
		refusedWith(program.browser, path(name), body, mib, { ordinaryPeakMiB: await ordinaryPreviewPeak() });
	const tooLarge = async (name, mib) =>
		refusedAsTooLarge(program.browser, path(name), mib, { ordinaryPeakMiB: await ordinaryPreviewPeak() });

	test('a search for the files, shown in the tree down to the searched folder', async () => {
		const { browser, tree } = program;
		root = realpathSync(tree);
		await results.searchFolderByName(browser, 'pl-', root);
		assert.equal(await page.statusHeadline(browser), '12 results');
		await page.openFolderRowsDownTo(browser, root);
		await results.resultRow(browser, path('pl-pipe.mp4')).waitForDisplayed(WAIT);
	});

	test('a named pipe named as media is refused before any player opens it', async () => {
		for (const name of ['pl-pipe.mp4', 'pl-pipe.mp3']) {
			const shown = await openPreviewOf(program.browser, path(name));
			assert.equal(shown.body, 'Failed to read file (404)', name);
			const players = () => program.browser.execute(() => document.querySelectorAll('audio, video').length);
			assert.deepEqual([await players(), await inPreview(program.browser, players)], [0, 0], name);
			assert.equal(pipeHasReader(path(name)), false, `${name} was opened`);
			await closeWithEscape(program.browser);
		}
	});

	test('SVG documents built to take all memory are refused, and the window keeps answering', async () => {
		await refused('pl-entities.svg', 'Failed to read file (422)', 64);
		await refused('pl-uses.svg', 'Failed to read file (422)', 64);
	});

	test('an SVG document shows as the picture drawn of it, and reaches nothing outside itself', async () => {
		const shown = await openPreviewOf(program.browser, path('pl-linked.svg'));
		assert.equal(shown.body, '');
		assert.deepEqual(await shownPicture(program.browser, 'pl-linked.svg'), { width: 300, height: 150 });
		await closeWithEscape(program.browser);
		assert.equal(listener.connections, 0);
	});

	test('a 5 MB map shows at its size, and the preview\'s process stays small', async () => {
		const ordinary = await ordinaryPreviewPeak();
		await openPreviewOf(program.browser, path('pl-map.svg'));
		assert.deepEqual(await shownPicture(program.browser, 'pl-map.svg'), { width: 1600, height: 1000 });
		const more = (await previewPeakMiB(program.browser)) - ordinary;
		await closeWithEscape(program.browser);
		assert.ok(more < 256, `the preview's process held ${more.toFixed(1)} MiB more than an ordinary preview's`);
	});

	test('a video or audio file whose frames decode to gigabytes is refused before a player decodes one', async () => {
		await tooLarge('pl-frames.mp4', 64);
		await tooLarge('pl-frames.mp3', 64);
	});

	test('pictures of a few bytes that decode to gigabytes are refused', async () => {
		await tooLarge('pl-run-length.bmp', 32);
		await tooLarge('pl-deflated.png', 32);
	});

	test('an animation whose frames each fit but together decode to too many pixels is refused', async () => {
		await tooLarge('pl-animated.png', 32);
	});

	// Last: what a web view keeps of a decoded picture is no concern of the tests above.
	test('a 50-megapixel photograph shows', async () => {
		await openPreviewOf(program.browser, path('pl-photo.png'));
		assert.deepEqual(await shownPicture(program.browser, 'pl-photo.png'), PHOTO);
		await closeWithEscape(program.browser);
	});
});
