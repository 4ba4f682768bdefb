// Previews of files built to hurt, in the real window: a named pipe named as media, SVG documents
// built to take all memory, and pictures and videos of a few bytes that decode to gigabytes.
// Each is refused or bounded by the preview itself, the window keeps answering and its web
// process stays small; ordinary files of the same kinds (an SVG drawing, a 5 MB map, a
// 50-megapixel photograph) still show.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { closeSync, constants, openSync, realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { crc32, deflateSync } from 'node:zlib';
import { memoryOf } from '../lib/processes.mjs';
import {
	closeWithEscape,
	connectionCounter,
	openPreviewOf,
	refusedAsTooLarge,
	refusedWith,
	webProcessPid
} from '../lib/previews.mjs';
import { useProgramWithTree } from '../lib/program.mjs';
import * as results from '../lib/results-page.mjs';
import * as page from '../lib/search-page.mjs';

const WAIT = { timeout: 60_000, interval: 50 };

const u16 = (n) => Buffer.from([n & 0xff, (n >> 8) & 0xff]);
const u32 = (n) => {
	const b = Buffer.alloc(4);
	b.writeUInt32LE(n >>> 0);
	return b;
};
const be32 = (n) => {
	const b = Buffer.alloc(4);
	b.writeUInt32BE(n >>> 0);
	return b;
};

/** A PNG of `width` x `height` one-bit grey pixels, all black: the rows deflate to almost nothing. */
function blackPng(width, height) {
	const chunk = (type, data) => Buffer.concat([be32(data.length), Buffer.from(type), data, be32(crc32(Buffer.concat([Buffer.from(type), data])))]);
	const rows = Buffer.alloc((1 + Math.ceil(width / 8)) * height);
	return Buffer.concat([
		Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
		chunk('IHDR', Buffer.concat([be32(width), be32(height), Buffer.from([1, 0, 0, 0, 0])])),
		chunk('IDAT', deflateSync(rows, { level: 9 })),
		chunk('IEND', Buffer.alloc(0))
	]);
}

const GREY_PALETTE = Buffer.concat(Array.from({ length: 256 }, (_, i) => Buffer.from([i, i, i, 0])));

/** A BMP of `width` x `height`, run-length coded, whose data ends at once: 1,080 bytes. */
function runLengthBmp(width, height) {
	const data = Buffer.from([0, 1]);
	const info = Buffer.concat([u32(40), u32(width), u32(height), u16(1), u16(8), u32(1), u32(data.length), u32(2835), u32(2835), u32(256), u32(0)]);
	const offset = 14 + info.length + GREY_PALETTE.length;
	return Buffer.concat([Buffer.from('BM'), u32(offset + data.length), u32(0), u32(offset), info, GREY_PALETTE, data]);
}

const riff = (id, body) => Buffer.concat([Buffer.from(id), u32(body.length), body, body.length % 2 ? Buffer.alloc(1) : Buffer.alloc(0)]);
const list = (kind, ...items) => riff('LIST', Buffer.concat([Buffer.from(kind), ...items]));

/** An AVI of five run-length coded frames of `width` x `height` that each end at once: 1.4 KB. */
function runLengthAvi(width, height, frames = 5) {
	const frame = Buffer.from([0, 1]);
	const avih = Buffer.concat([u32(1e6), u32(0), u32(0), u32(0x10), u32(frames), u32(0), u32(1), u32(0), u32(width), u32(height), Buffer.alloc(16)]);
	const strh = Buffer.concat([Buffer.from('vids'), u32(1), u32(0), u16(0), u16(0), u32(0), u32(1), u32(1), u32(0), u32(frames), u32(0), u32(0xffffffff), u32(0), Buffer.alloc(4), u16(width), u16(height)]);
	const strf = Buffer.concat([u32(40), u32(width), u32(height), u16(1), u16(8), u32(1), u32(frame.length), u32(0), u32(0), u32(256), u32(0), GREY_PALETTE]);
	const movi = Array.from({ length: frames }, () => riff('00dc', frame));
	const index = movi.map((_, i) => Buffer.concat([Buffer.from('00dc'), u32(0x10), u32(4 + i * 10), u32(frame.length)]));
	return riff('RIFF', Buffer.concat([
		Buffer.from('AVI '),
		list('hdrl', riff('avih', avih), list('strl', riff('strh', strh), riff('strf', strf))),
		list('movi', ...movi),
		riff('idx1', Buffer.concat(index))
	]));
}

/** Nine levels of entities, each ten of the one below: a billion copies of a word in 600 bytes. */
function entityBomb() {
	const entities = ['<!ENTITY a0 "lol">'];
	for (let level = 1; level < 10; level++) entities.push(`<!ENTITY a${level} "${`&a${level - 1};`.repeat(10)}">`);
	return `<?xml version="1.0"?>\n<!DOCTYPE svg [\n${entities.join('\n')}\n]>\n<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100"><text y="20">&a9;</text></svg>\n`;
}

/** Ten levels of groups, each using the one below ten times: ten billion rectangles in 3 KB. */
function useBomb() {
	const groups = ['<g id="l0"><rect width="1" height="1" fill="red"/></g>'];
	for (let level = 1; level < 10; level++) {
		groups.push(`<g id="l${level}">${Array.from({ length: 10 }, (_, i) => `<use xlink:href="#l${level - 1}" x="${i}"/>`).join('')}</g>`);
	}
	const uses = Array.from({ length: 10 }, (_, i) => `<use xlink:href="#l9" y="${i}"/>`).join('');
	return `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="200" height="200"><defs>${groups.join('')}</defs>${uses}</svg>\n`;
}

/** A 5 MB map: 40,000 small outlined polygons over 1600 x 1000. */
function svgMap() {
	let seed = 1;
	const random = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
	const shapes = [];
	for (let size = 0; size < 5 * 1024 * 1024; ) {
		const [x, y] = [random() * 1600, random() * 1000];
		const points = Array.from({ length: 12 }, () => `L${(x + random() * 30 - 15).toFixed(1)} ${(y + random() * 30 - 15).toFixed(1)}`);
		const fill = Math.floor(random() * 0xffffff).toString(16).padStart(6, '0');
		const shape = `<path d="M${x.toFixed(1)} ${y.toFixed(1)} ${points.join(' ')} Z" fill="#${fill}" stroke="#333" stroke-width="0.3"/>\n`;
		shapes.push(shape);
		size += shape.length;
	}
	return `<svg xmlns="http://www.w3.org/2000/svg" width="1600" height="1000" viewBox="0 0 1600 1000">\n${shapes.join('')}</svg>\n`;
}

// 8688 x 5792: a 50-megapixel photograph's size.
const PHOTO = { width: 8688, height: 5792 };

function limitsTree() {
	return {
		'pl-entities.svg': entityBomb(),
		'pl-uses.svg': useBomb(),
		'pl-map.svg': svgMap(),
		'pl-run-length.bmp': runLengthBmp(23000, 23000),
		'pl-deflated.png': blackPng(23000, 23000),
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

/** Waits until the previewed picture is shown; its natural size. */
async function shownPicture(browser, name) {
	const image = await browser.$(`[role="dialog"] img[alt="${name}"]`);
	await browser.waitUntil(async () => (await image.getProperty('naturalWidth')) > 0, {
		...WAIT,
		timeoutMsg: `${name} is not shown`
	});
	return { width: await image.getProperty('naturalWidth'), height: await image.getProperty('naturalHeight') };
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

	const refused = (name, body, mib) => refusedWith(program.browser, path(name), body, mib);

	test('a search for the files, shown in the tree down to the searched folder', async () => {
		const { browser, tree } = program;
		root = realpathSync(tree);
		await results.searchFolderByName(browser, 'pl-', root);
		assert.equal(await page.statusHeadline(browser), '11 results');
		const segments = root.split('/').filter(Boolean);
		for (let i = 1; i <= segments.length; i++) await page.toggleFolderRow(browser, `/${segments.slice(0, i).join('/')}`);
		await results.resultRow(browser, path('pl-pipe.mp4')).waitForDisplayed(WAIT);
	});

	test('a named pipe named as media is refused before any player opens it', async () => {
		for (const name of ['pl-pipe.mp4', 'pl-pipe.mp3']) {
			const shown = await openPreviewOf(program.browser, path(name));
			assert.equal(shown.body, 'Failed to read file (404)', name);
			assert.equal(await program.browser.execute(() => document.querySelectorAll('audio, video').length), 0);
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

	test('a 5 MB map shows at its size, and the web process stays small', async () => {
		const web = webProcessPid();
		const before = memoryOf(web);
		await openPreviewOf(program.browser, path('pl-map.svg'));
		assert.deepEqual(await shownPicture(program.browser, 'pl-map.svg'), { width: 1600, height: 1000 });
		const grown = memoryOf(web).rssMiB - before.rssMiB;
		await closeWithEscape(program.browser);
		assert.ok(grown < 256, `the web process grew by ${grown.toFixed(1)} MiB`);
	});

	test('a video or audio file whose frames decode to gigabytes is refused before a player decodes one', async () => {
		await refusedAsTooLarge(program.browser, path('pl-frames.mp4'), 64);
		await refusedAsTooLarge(program.browser, path('pl-frames.mp3'), 64);
	});

	test('pictures of a few bytes that decode to gigabytes are refused', async () => {
		await refusedAsTooLarge(program.browser, path('pl-run-length.bmp'), 32);
		await refusedAsTooLarge(program.browser, path('pl-deflated.png'), 32);
	});

	// Last: what the web view keeps of a decoded picture is no concern of the tests above.
	test('a 50-megapixel photograph shows', async () => {
		await openPreviewOf(program.browser, path('pl-photo.png'));
		assert.deepEqual(await shownPicture(program.browser, 'pl-photo.png'), PHOTO);
		await closeWithEscape(program.browser);
	});
});
