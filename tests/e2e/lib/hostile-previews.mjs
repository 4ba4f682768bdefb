// Previews of files built to take a preview down, as the suite and the benchmark meet them: the
// files, what an open preview shows once it has settled, and a watch of the page's answers and of
// the program's processes and memory while the preview loads, until Escape closes it.
import { writeFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';
import * as pdfs from './costly-pdfs.mjs';
import { animatedPng, manyFramesGif, manyScansJpeg, mixedDirectionsText } from './hostile-files.mjs';
import { inPreview, pageWindow } from './preview-view.mjs';
import { isRunning, mainThreadCpuSecondsOf, memoryOf, previewProcessPid, programPid, programTreeMiB, webProcessPid } from './processes.mjs';
import * as results from './results-page.mjs';
import * as page from './search-page.mjs';
import { writeMotionJpegAvi, writeUncompressedAvi } from './sparse-videos.mjs';

/**
 * Run in a page: takes 8 MiB more after every 20 ms of busy work and never yields again, so that
 * neither a check on the page's thread nor the page's own collector can stop it. It begins only
 * once the driver has had the script's answer, which a page that never yields would never send:
 * after a head start of `headStartMiB`, taken 8 MiB a task (between which the page still answers,
 * so the answer goes out), or without one when the driver looks away from the page's window (its
 * blur). With a head start it passes a limit above that in a few seconds, too soon to be ended
 * for standing still instead. Gives true.
 */
export function growWithoutEnd(headStartMiB = 0) {
	const keep = [];
	const take = () => keep.push(new Float64Array(1 << 20).fill(1));
	const start = () => {
		if (keep.length * 8 < headStartMiB) {
			take();
			setTimeout(start);
			return;
		}
		for (;;) {
			take();
			for (const until = performance.now() + 20; performance.now() < until; );
		}
	};
	// A head start's first step takes its 8 MiB and yields, like every step after it.
	if (headStartMiB > 0) start();
	else window.addEventListener('blur', start, { once: true });
	return true;
}

const written = (make) => (path) => writeFileSync(path, make());
const ORDINARY_TEXT = 'An ordinary text, whose preview is then made to take memory without end.\n';

/**
 * The files, each with the kind of preview it opens and how to write it at a path. `afterShown`,
 * run in the preview's own page once it shows (with `scriptArgs`), turns an ordinary preview
 * hostile from within.
 */
export const HOSTILE_PREVIEWS = [
	{ name: 'hp-frames.png', kind: 'image', make: written(() => animatedPng(7000, 8000, 30)) },
	{ name: 'hp-frames.gif', kind: 'image', make: written(() => manyFramesGif(1_000_000)) },
	{ name: 'hp-scans.jpg', kind: 'image', make: written(() => manyScansJpeg(7000, 8000, 100_000)) },
	{ name: 'hp-uncompressed.mp4', kind: 'video', make: (path) => writeUncompressedAvi(path, 7744, 7744, 20) },
	{
		name: 'hp-motion-jpeg.mp4',
		kind: 'video',
		make: (path) =>
			writeMotionJpegAvi(path, { width: 320, height: 240 }, [
				...Array(10).fill({ width: 320, height: 240 }),
				...Array(5).fill({ width: 16_000, height: 16_000 })
			])
	},
	{ name: 'hp-directions.txt', kind: 'text', make: written(() => mixedDirectionsText(130, 340)) },
	{ name: 'hp-invisible-lines.pdf', kind: 'pdf', make: written(() => pdfs.invisibleLinesPdf(24_000)) },
	{ name: 'hp-long-string.pdf', kind: 'pdf', make: written(() => pdfs.longStringPdf(8_000_000)) },
	{ name: 'hp-pattern-cell.pdf', kind: 'pdf', make: written(() => pdfs.tilingCellPdf(4_000_000)) },
	{ name: 'hp-glyph.pdf', kind: 'pdf', make: written(() => pdfs.typeThreeGlyphPdf(5_000_000)) },
	{ name: 'hp-glyph-forms.pdf', kind: 'pdf', make: written(() => pdfs.typeThreeFormsPdf(7)) },
	{ name: 'hp-pattern-forms.pdf', kind: 'pdf', make: written(() => pdfs.patternFormsPdf(7)) },
	{ name: 'hp-triangles.pdf', kind: 'pdf', make: written(() => pdfs.triangleMeshPdf(6_666_667)) },
	{ name: 'hp-patches.pdf', kind: 'pdf', make: written(() => pdfs.patchMeshPdf(100_000)) },
	{ name: 'hp-sampled.pdf', kind: 'pdf', make: written(() => pdfs.sampledFunctionPdf(100_000_000)) },
	{ name: 'hp-spaces.pdf', kind: 'pdf', make: written(() => pdfs.spacesPdf(1.5 * 2 ** 30)) },
	{ name: 'hp-xref.pdf', kind: 'pdf', make: written(() => pdfs.longXrefStreamPdf(40_000_000)) },
	{ name: 'hp-jpx.pdf', kind: 'pdf', make: written(() => pdfs.understatedJpegTwoThousandPdf(12_000)) },
	{ name: 'hp-grower.txt', kind: 'text', make: written(() => ORDINARY_TEXT), afterShown: growWithoutEnd },
	// Past the memory a preview may hold (1 GiB) within a few seconds of its last answer: ended
	// for its memory, where the one above is for its silence.
	{ name: 'hp-grower-head-start.txt', kind: 'text', make: written(() => ORDINARY_TEXT), afterShown: growWithoutEnd, scriptArgs: [640] }
];

/**
 * Run in the page or in the preview's own page: what the open preview shows there, null while it
 * loads or draws. { as, what }, `as` one of "shown", "refused", "stopped" or "closed" (the page's
 * dialog went by itself).
 */
export function previewShows() {
	const ownPage = location.href.includes('/preview?');
	const root = ownPage ? document.body : document.querySelector('[role="dialog"] header')?.nextElementSibling;
	if (!root) return ownPage ? null : { as: 'closed', what: 'the dialog went' };
	// The preview's own words: not the file's, which a text or a PDF page's text layer shows.
	const words = [];
	const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
	for (let node = walker.nextNode(); node; node = walker.nextNode()) {
		if (!node.parentElement.closest('pre, .textLayer, script')) words.push(node.data);
	}
	const text = words.join(' ').replace(/\s+/g, ' ').trim();
	const sentence = (pattern) => new RegExp(`[^.]*(?:${pattern.source})[^.]*\\.?`).exec(text)?.[0].trim();
	const stopped = sentence(/This preview was stopped/);
	if (stopped) return { as: 'stopped', what: stopped };
	const refused = sentence(/(?:(?<!Images )too large|too complex) to preview|not supported for preview|Failed to (?:read|load)|Invalid PDF/);
	if (refused) return { as: 'refused', what: refused };
	const media = root.querySelector('audio, video');
	if (media) {
		if (media.error) return { as: 'refused', what: `the player failed (${media.error.code})` };
		return media.readyState >= 2 ? { as: 'shown', what: `a player of ${media.videoWidth} x ${media.videoHeight}` } : null;
	}
	const picture = root.querySelector('img');
	if (picture?.naturalWidth > 0) return { as: 'shown', what: `a picture of ${picture.naturalWidth} x ${picture.naturalHeight}` };
	if (picture?.complete && picture.currentSrc) return { as: 'refused', what: 'a picture that did not decode' };
	// A PDF page once drawn: its canvas has a size and the page no longer says it is busy.
	const drawn = [...root.querySelectorAll('canvas')].some((canvas) => canvas.width > 0 && !canvas.closest('[aria-busy="true"]'));
	if (drawn) return { as: 'shown', what: `a page drawn${/left out/.test(text) ? ', images left out' : ''}` };
	const shownText = root.querySelector('pre')?.textContent ?? '';
	return shownText.length > 0 ? { as: 'shown', what: `text of ${shownText.length} characters` } : null;
}

/**
 * The result tree as the user sees it: the status headline, the rows drawn with their open state,
 * and how far the tree and the window are scrolled.
 */
export function resultsView(browser) {
	return browser.execute(() => {
		const area = document.querySelector('section[aria-label="Results"]')?.children[1];
		const rows = [...(area?.querySelectorAll('[title]') ?? [])]
			.filter((row) => row.closest('[title]') === row && row.querySelector('svg'))
			.map((row) => `${row.getAttribute('title')} ${row.getAttribute('aria-expanded') ?? ''}`.trim());
		const list = [...(area?.querySelectorAll('*') ?? [])].find(
			(element) => element.scrollHeight > element.clientHeight && /auto|scroll/.test(getComputedStyle(element).overflowY)
		);
		return {
			headline: document.querySelector('[aria-label="Search status"] p')?.textContent.trim() ?? null,
			rows,
			treeScroll: list?.scrollTop ?? 0,
			windowScroll: [scrollX, scrollY]
		};
	});
}

/** Scrolls the tree until the row of `path` is drawn. */
export function bringRowIntoView(browser, path) {
	return browser.waitUntil(() => page.scrollTreeTowards(browser, path), {
		timeout: 20_000,
		interval: 50,
		timeoutMsg: `the tree has no row of ${path}`
	});
}

const TIMED_OUT = Symbol('timed out');

/** The promise's value, or TIMED_OUT once `ms` have passed without one; its late failure is dropped. */
async function within(promise, ms) {
	promise.catch(() => {});
	let timer;
	const late = new Promise((resolve) => (timer = setTimeout(resolve, ms, TIMED_OUT)));
	try {
		return await Promise.race([promise, late]);
	} finally {
		clearTimeout(timer);
	}
}

/** The open preview's own process, or null while it has none (or the program is changing its processes). */
function previewPidNow() {
	try {
		return previewProcessPid();
	} catch {
		return null;
	}
}

/**
 * Samples, every 100 ms until `stop()`, the resident memory of the page's process `pagePid`, of
 * the preview's process (its own peak, which the system keeps) and of the program with all its
 * processes together. `stop()` gives the growth of each at its peak, in MiB.
 */
export function watchMemory(pagePid) {
	const program = programPid();
	const start = { total: programTreeMiB(program), page: memoryOf(pagePid).rssMiB };
	const peak = { ...start, preview: 0 };
	const sample = () => {
		peak.total = Math.max(peak.total, programTreeMiB(program));
		peak.page = Math.max(peak.page, memoryOf(pagePid)?.rssMiB ?? 0);
		const preview = previewPidNow();
		if (preview) peak.preview = Math.max(peak.preview, memoryOf(preview)?.peakMiB ?? 0);
	};
	const timer = setInterval(sample, 100);
	return {
		stop() {
			clearInterval(timer);
			sample();
			return { total: peak.total - start.total, page: peak.page - start.page, preview: peak.preview };
		}
	};
}

/**
 * What the preview's own page shows, asked only when its main thread used under half of the
 * processor since the last look: a script sent to a busy one would hold up the driver, and with
 * it the watch of the page, until that work ends.
 */
async function lookIntoPreview(browser, pid, mainThread) {
	if (!pid) return null;
	let cpu;
	try {
		cpu = mainThreadCpuSecondsOf(pid);
	} catch {
		return null; // gone: the page's dialog says why
	}
	const now = performance.now();
	const idle = mainThread.pid === pid && (cpu - mainThread.cpu) / ((now - mainThread.at) / 1000) < 0.5;
	Object.assign(mainThread, { pid, at: now, cpu });
	return idle ? inPreview(browser, () => browser.execute(previewShows)) : null;
}

/**
 * Watches the open preview for up to `limitMs`, or until what it shows passes `settled`: every
 * 100 ms the page is asked what its dialog shows, an answer later than `answerLimitMs` ending the
 * watch as frozen, and the preview's own page is looked into when it is idle enough to answer.
 * Keeps in `watch` as it goes, so that they outlast a failure: the longest answer (longestMs),
 * whether the page froze, what the preview shows and the preview's process.
 */
export async function watchPreview(browser, watch, { limitMs = 20_000, answerLimitMs = 2000, settled = (shows) => shows !== null } = {}) {
	const mainThread = { pid: null };
	for (const started = performance.now(); performance.now() - started < limitMs; await sleep(100)) {
		const asked = performance.now();
		const shown = await within(browser.execute(previewShows), answerLimitMs);
		watch.longestMs = Math.max(watch.longestMs, performance.now() - asked);
		if (shown === TIMED_OUT) {
			watch.frozen = true;
			return;
		}
		watch.previewPid ??= previewPidNow();
		watch.shows = shown ?? (await lookIntoPreview(browser, watch.previewPid, mainThread)) ?? watch.shows;
		if (settled(watch.shows)) return;
	}
}

/**
 * Presses Escape and waits up to `limitMs` for the page's dialog to go; gives the time it took,
 * or null when it did not go (or the page did not answer) in that time.
 */
export async function closeByEscape(browser, limitMs) {
	const start = performance.now();
	const left = () => limitMs - (performance.now() - start);
	if ((await within(browser.keys('Escape'), left())) === TIMED_OUT) return null;
	while (left() > 0) {
		const gone = await within(browser.execute(() => document.querySelector('[role="dialog"]') === null), left());
		if (gone === true) return performance.now() - start;
		if (gone === TIMED_OUT) return null;
		await sleep(20);
	}
	return null;
}

/** How a case ended, in words. */
function settledAs(record, limitMs) {
	if (record.failure) return record.pageEnded ? "the page's process ended" : `the driver failed: ${record.failure}`;
	if (record.frozen) return 'the page stopped answering';
	if (!record.shows) return `still at work after ${limitMs / 1000} s`;
	return `${record.shows.as}: ${record.shows.what}`;
}

/**
 * Previews `hostile`'s file from its row under `root` and watches it (see watchPreview); once it
 * shows, runs its `afterShown` in the preview's page and watches on until that ends it; then
 * closes it with Escape. Gives the page's process (pagePid), the watch's findings, whether the
 * script ran (`ran`, null without a preview window), the time Escape took to close the preview
 * (`closeMs`, null when it did not), the memory growth (see watchMemory), whether the page's
 * process ended, what the preview settled as in words, and the driver's failure if one ended the
 * case (as the page's process ending does).
 */
export async function previewCase(browser, root, hostile, { limitMs = 20_000, answerLimitMs = 2000, closeLimitMs = 5000 } = {}) {
	const path = `${root}/${hostile.name}`;
	// Found while no preview is open: finding it looks into every window, a stuck one too.
	await pageWindow(browser);
	await bringRowIntoView(browser, path);
	const pagePid = webProcessPid();
	const memory = watchMemory(pagePid);
	const record = { pagePid, longestMs: 0, frozen: false, shows: null, previewPid: null, ran: undefined, closeMs: null };
	try {
		await results.clickRow(browser, path, 'right');
		await results.chooseMenuItem(browser, 'Preview');
		await watchPreview(browser, record, { limitMs, answerLimitMs });
		if (hostile.afterShown && record.shows?.as === 'shown') {
			record.ran = await inPreview(browser, () => browser.execute(hostile.afterShown, ...(hostile.scriptArgs ?? [])));
			if (record.ran) {
				record.shows = null;
				await watchPreview(browser, record, { limitMs, answerLimitMs, settled: (shows) => shows !== null && shows.as !== 'shown' });
			}
		}
		record.closeMs = await closeByEscape(browser, closeLimitMs);
	} catch (error) {
		record.failure = String(error.message ?? error).split('\n')[0];
	} finally {
		record.memory = memory.stop();
	}
	record.pageEnded = !isRunning(pagePid);
	record.settledAs = settledAs(record, limitMs);
	return record;
}
