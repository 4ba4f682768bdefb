// Page benchmark: scrolling a tree of 10,000 rows in the program's real window. One folder holds
// the matches, opened so every match is a row; the list is then scrolled frame by frame at a
// steady pace and at a fling's pace. Printed: the frame gaps, the page's own script time per
// scrolled frame, and the rows in the document, beside two baselines: the idle page, and a plain
// box of as many lines of text repainted every frame (what painting that much text costs on this
// display, whatever draws it). Figures only; nothing is asserted.
// Run: bench/page/run.sh tree-scroll-bench.mjs
import '../../tests/e2e/lib/dialog-answers.mjs';
import { makeTree, removeTree } from '../../tests/e2e/lib/tree.mjs';
import * as page from '../../tests/e2e/lib/search-page.mjs';

const { startDriver, closeProgram } = await import('../../tests/e2e/lib/driver.mjs');

const MARKER = 'kbs-';
const ROWS = 9_997;
const FRAMES = 240;
const PACES = { steady: 120, fling: 1_500 };

function generatedFiles() {
	const files = {};
	for (let i = 0; i < ROWS; i += 1) files[`big/${MARKER}${String(i).padStart(5, '0')}.txt`] = '';
	return files;
}

/** Runs in the page: frame gaps over `frames` frames, scrolling `step` pixels a frame (0: idle). */
function scrollFrames(step, frames, done) {
	const area = document.querySelector('section[aria-label="Results"]').children[1];
	const scroller = [...area.querySelectorAll('div')].find(
		(el) => getComputedStyle(el).overflowY === 'auto' && el.scrollHeight > el.clientHeight
	);
	scroller.scrollTop = 0;
	const stamps = [];
	const scriptMs = [];
	let scrolledAt = null;
	// The scroll event runs just before the frame's callbacks: the time from it to them is the
	// page's own work for that frame (the list's handler and the rows it draws).
	scroller.addEventListener('scroll', () => (scrolledAt = performance.now()), { capture: true });
	let rowsMax = 0;
	let direction = 1;
	const tick = (now) => {
		if (scrolledAt !== null) scriptMs.push(performance.now() - scrolledAt);
		scrolledAt = null;
		stamps.push(now);
		rowsMax = Math.max(rowsMax, area.querySelectorAll('[title]').length);
		if (stamps.length > frames) {
			done({ stamps, scriptMs, rowsMax, scrollHeight: scroller.scrollHeight });
			return;
		}
		if (step > 0) {
			const end = scroller.scrollHeight - scroller.clientHeight;
			if (scroller.scrollTop + step * direction > end || scroller.scrollTop + step * direction < 0) direction = -direction;
			scroller.scrollTop += step * direction;
		}
		requestAnimationFrame(tick);
	};
	requestAnimationFrame(tick);
}

/** Runs in the page: frame gaps while a plain box of `lines` lines of text is repainted. */
function repaintPlainText(lines, frames, done) {
	const box = document.createElement('div');
	const area = document.querySelector('section[aria-label="Results"]').children[1].getBoundingClientRect();
	box.style.cssText = `position:fixed;left:${area.left}px;top:${area.top}px;width:${area.width}px;height:${area.height}px;overflow:hidden;background:#fff;z-index:999;font-size:12.5px`;
	for (let i = 0; i < lines; i += 1) {
		const line = document.createElement('div');
		line.style.cssText = 'height:30px;white-space:nowrap';
		line.textContent = `kbs-${i}.txt    /tmp/kelvo-e2e-folder/big/kbs-${i}.txt`;
		box.append(line);
	}
	document.body.append(box);
	const stamps = [];
	const tick = (now) => {
		stamps.push(now);
		if (stamps.length > frames) {
			box.remove();
			done(stamps);
			return;
		}
		box.style.color = stamps.length % 2 ? '#111' : '#222';
		requestAnimationFrame(tick);
	};
	requestAnimationFrame(tick);
}

function median(values) {
	const sorted = values.slice().sort((a, b) => a - b);
	return sorted[sorted.length >> 1];
}

function summary(stamps) {
	const gaps = stamps.slice(1).map((t, i) => t - stamps[i]).sort((a, b) => a - b);
	const at = (q) => gaps[Math.min(gaps.length - 1, Math.floor(q * gaps.length))];
	const over = gaps.filter((g) => g > 33.4).length;
	return `median ${at(0.5).toFixed(1)} ms, p95 ${at(0.95).toFixed(1)} ms, max ${gaps.at(-1).toFixed(1)} ms, ${over} of ${gaps.length} frames over 33 ms`;
}

const tree = makeTree(generatedFiles());
const driver = await startDriver();
const browser = await driver.open();
try {
	await browser.setTimeout({ script: 120_000 });
	await page.waitForSearchApp(browser);
	await page.setSearchMode(browser, 'streaming');
	await page.typeName(browser, MARKER);
	await page.chooseFolderScope(browser, [tree]);
	await page.click(browser, 'Search');
	await page.waitForSearchEnd(browser);
	await page.openFolderRowsDownTo(browser, `${tree}/big`);
	const openFolders = `${tree}/big`.split('/').filter(Boolean).length;
	console.log(`tree rows: ${ROWS} matches under ${openFolders} open folders (${await page.statusHeadline(browser)})`);
	const idle = await browser.executeAsync(scrollFrames, 0, FRAMES);
	console.log(`idle page: ${summary(idle.stamps)}`);
	const plain = await browser.executeAsync(repaintPlainText, idle.rowsMax, FRAMES);
	console.log(`plain box of ${idle.rowsMax} text lines repainted: ${summary(plain)}`);
	for (const [name, step] of Object.entries(PACES)) {
		const run = await browser.executeAsync(scrollFrames, step, FRAMES);
		console.log(`scroll ${name} (${step} px/frame): ${summary(run.stamps)}`);
		console.log(
			`  page script ${median(run.scriptMs).toFixed(1)} ms a frame (median); at most ${run.rowsMax} rows in the document; list ${run.scrollHeight} px`
		);
	}
} finally {
	await closeProgram(browser);
	await driver.stop();
	removeTree(tree);
}
