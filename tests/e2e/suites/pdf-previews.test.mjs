// Reading a PDF in its preview, and what a preview may cost: the keys scroll it from the moment
// it opens, its title tells the page in view, a page shows it is being drawn, a protected
// document asks for its password, JPEG 2000 pictures and JPEGs wider than a canvas are drawn, a
// closed preview leaves the page's fonts as they were, and pages built to cost far more than they
// show are refused without holding up the window, taking memory or working on after the preview
// is closed.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, beforeEach, describe, test } from 'node:test';
import { hugeImagePdf, jbig2BombPdf, jpegTwoThousandPdf, nestedFormsPdf, pathBombPdf, wideJpegPdf } from '../lib/one-page-pdfs.mjs';
import { makePdf } from '../lib/pdf-files.mjs';
import { memoryOf, waitUntilIdle, webProcessPid } from '../lib/processes.mjs';
import { useProgramWithTree } from '../lib/program.mjs';
import * as results from '../lib/results-page.mjs';
import * as page from '../lib/search-page.mjs';

const WAIT = { timeout: 20_000, interval: 50 };
const PASSWORD = 'open sesame';
const SIX_PAGES = ['One', 'Two', 'Three', 'Four', 'Five', 'Six'].map((word) => `Page ${word} of six`);

/** Encrypts `from` into `to` with the user password (qpdf, installed by scripts/setup.sh). */
function protect(from, to, password) {
	const made = spawnSync('qpdf', ['--encrypt', password, `${password} owner`, '256', '--', from, to]);
	assert.equal(made.status, 0, `qpdf failed: ${made.error ?? made.stderr}`);
}

/** What the preview shows: its status beside the title, and what has the keyboard's focus. */
function previewState(browser) {
	return browser.execute(() => {
		const dialog = document.querySelector('[role="dialog"]');
		const list = dialog?.querySelector('[role="document"] [aria-label^="Pages of"]');
		const active = document.activeElement;
		return {
			status: dialog?.querySelector('header h2 + span')?.textContent.trim() ?? null,
			focus: active?.getAttribute('aria-label') ?? active?.tagName ?? null,
			scrollTop: list?.scrollTop ?? null,
			atEnd: list ? list.scrollTop + list.clientHeight >= list.scrollHeight - 1 : null
		};
	});
}

describe('reading a PDF in its preview', () => {
	const program = useProgramWithTree({
		'pdf-six.pdf': makePdf(SIX_PAGES),
		'pdf-jpx.pdf': jpegTwoThousandPdf(),
		'pdf-broken.pdf': 'this is no PDF',
		'pdf-marks.pdf': makePdf([`a${'\u0301'.repeat(70_000)}`], { japanese: true })
	});
	let root;

	before(() => {
		const tree = program.tree;
		writeFileSync(join(tree, 'plain.pdf'), makePdf(['The protected page']));
		protect(join(tree, 'plain.pdf'), join(tree, 'pdf-protected.pdf'), PASSWORD);
		writeFileSync(join(tree, 'pdf-path.pdf'), pathBombPdf(3_000_000));
		writeFileSync(join(tree, 'pdf-forms.pdf'), nestedFormsPdf(10, 10));
		writeFileSync(join(tree, 'pdf-image.pdf'), hugeImagePdf(23_000, 23_000));
		writeFileSync(join(tree, 'pdf-jbig2.pdf'), jbig2BombPdf());
		writeFileSync(join(tree, 'pdf-wide-rgb.pdf'), wideJpegPdf());
		writeFileSync(join(tree, 'pdf-wide-grey.pdf'), wideJpegPdf({ grey: true }));
	});

	// A test that failed with its preview open leaves it to be closed here, not to fail the next.
	beforeEach(async () => {
		if (root && (await results.overlaysOpen(program.browser)).dialog) await program.browser.keys('Escape');
	});

	async function openPreviewOf(name) {
		await results.clickRow(program.browser, `${root}/${name}`, 'right');
		await results.chooseMenuItem(program.browser, 'Preview');
	}

	async function closeWithEscape() {
		await program.browser.keys('Escape');
		assert.deepEqual(await results.overlaysOpen(program.browser), { menu: false, dialog: false });
	}

	/** Waits until the preview's state passes `check`; gives that state. */
	async function waitForState(check, what) {
		let state;
		try {
			await program.browser.waitUntil(async () => check((state = await previewState(program.browser))), WAIT);
		} catch {
			assert.fail(`the preview never showed ${what}: ${JSON.stringify(state)}`);
		}
		return state;
	}

	test('a search for the files, shown in the tree', async () => {
		const { browser, tree } = program;
		root = realpathSync(tree);
		await results.searchFolderByName(browser, 'pdf-', root);
		await page.openFolderRowsDownTo(browser, root);
		await results.resultRow(browser, `${root}/pdf-six.pdf`).waitForDisplayed(WAIT);
	});

	test('the keys scroll the pages from the moment the preview opens, at any position, and the title tells the page in view', async () => {
		const { browser } = program;
		await openPreviewOf('pdf-six.pdf');
		await results.waitForPdfPage(browser, 'Page 1', SIX_PAGES[0]);
		let state = await previewState(browser);
		assert.equal(state.focus, 'Pages of pdf-six.pdf');
		assert.equal(state.status, 'Page 1 of 6');

		await browser.keys('PageDown');
		await waitForState((state) => state.scrollTop > 0, 'a scroll down');
		await browser.keys('End');
		state = await waitForState((state) => state.atEnd && state.status === 'Page 6 of 6', 'its end');
		assert.equal(state.focus, 'Pages of pdf-six.pdf');
		await results.waitForPdfPage(browser, 'Page 6', SIX_PAGES[5]);
		// The page clicked leaves the list as it scrolls on; the keys go on working.
		await (await browser.$('[role="dialog"] [role="group"][aria-label="Page 6"]')).click();
		await browser.keys('PageUp');
		await waitForState((next) => next.scrollTop < state.scrollTop, 'a scroll up');
		await browser.keys('Home');
		state = await waitForState((state) => state.scrollTop === 0 && state.status === 'Page 1 of 6', 'its start');
		await browser.keys('ArrowDown');
		await waitForState((state) => state.scrollTop > 0, 'a scroll down by an arrow');
		// A key scrolls smoothly: the next is judged from where this one comes to rest.
		let previous = -1;
		state = await waitForState((state) => {
			const still = state.scrollTop === previous;
			previous = state.scrollTop;
			return still;
		}, 'the scroll come to rest');
		await browser.keys(' ');
		await waitForState((next) => next.scrollTop > state.scrollTop, 'a scroll down by Space');

		// Tab goes round the dialog's own controls: from the pages to its close button.
		await browser.keys('Tab');
		assert.equal((await previewState(browser)).focus, 'Close preview');
		await closeWithEscape();
	});

	test('a closed preview leaves the page\'s fonts as they were', async () => {
		const { browser } = program;
		const fonts = () => browser.execute(() => document.fonts.size);
		const before = await fonts();
		await openPreviewOf('pdf-six.pdf');
		await results.waitForPdfPage(browser, 'Page 1', SIX_PAGES[0]);
		assert.ok((await fonts()) > before, 'the document added no font to the page');
		await closeWithEscape();
		await browser.waitUntil(async () => (await fonts()) === before, {
			...WAIT,
			timeoutMsg: 'the closed preview left fonts in the page'
		});
	});

	test('a page says it is being drawn until its ink is there; a damaged file keeps the dialog\'s size', async () => {
		const { browser } = program;
		// Watches from before the opening for the pages' label and the dialog's heights.
		await browser.execute(() => {
			const seen = (window.__previewSeen = { drawing: false, heights: new Set() });
			const observer = new MutationObserver(() => {
				const dialog = document.querySelector('[role="dialog"]');
				if (!dialog) return;
				seen.heights.add(Math.round(dialog.getBoundingClientRect().height));
				if (/Drawing page\.\.\./.test(dialog.querySelector('[role="group"]')?.textContent ?? '')) seen.drawing = true;
			});
			observer.observe(document.body, { childList: true, subtree: true, characterData: true });
			window.__previewObserver = observer;
		});
		await openPreviewOf('pdf-six.pdf');
		await results.waitForPdfPage(browser, 'Page 1', SIX_PAGES[0]);
		assert.equal(await browser.execute(() => window.__previewSeen.drawing), true);
		assert.doesNotMatch((await results.previewDialog(browser)).body, /Drawing page/);
		await closeWithEscape();

		await browser.execute(() => window.__previewSeen.heights.clear());
		await openPreviewOf('pdf-broken.pdf');
		const shown = await results.waitForPreview(browser);
		assert.match(shown.body, /Invalid PDF structure/);
		const heights = await browser.execute(() => {
			window.__previewObserver.disconnect();
			return [...window.__previewSeen.heights];
		});
		assert.equal(heights.length, 1, `the dialog's heights: ${heights}`);
		await closeWithEscape();
	});

	test('a protected PDF asks for its password, says when one is wrong, and opens with the right one', async () => {
		const { browser } = program;
		await openPreviewOf('pdf-protected.pdf');
		await browser.waitUntil(async () => (await previewState(browser)).focus === 'Password', WAIT);
		assert.match((await results.previewDialog(browser)).body, /This document is protected\. Enter its password to open it\./);

		await browser.keys([...'not it', 'Enter']);
		await browser.waitUntil(async () => /not correct/.test((await results.previewDialog(browser)).body), WAIT);
		assert.equal((await previewState(browser)).focus, 'Password');
		await browser.keys([...PASSWORD, 'Enter']);
		await results.waitForPdfPage(browser, 'Page 1', 'The protected page');
		const stored = await browser.execute(() => JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }));
		assert.ok(!stored.includes(PASSWORD), 'the password was stored');
		await closeWithEscape();

		// Escape closes it while it asks, too.
		await openPreviewOf('pdf-protected.pdf');
		await browser.waitUntil(async () => (await previewState(browser)).focus === 'Password', WAIT);
		await closeWithEscape();
	});

	test('a page\'s text keeps no more than 32 combining marks in a row', async () => {
		const { browser } = program;
		await openPreviewOf('pdf-marks.pdf');
		await results.waitForPdfPage(browser, 'Page 1');
		const text = await browser.waitUntil(
			() => browser.execute(() => document.querySelector('[role="dialog"] .textLayer')?.textContent || false),
			WAIT
		);
		assert.equal(text.normalize('NFD'), `a${'\u0301'.repeat(32)}`);
		await closeWithEscape();
	});

	test('a page of a JPEG 2000 picture is drawn', async () => {
		await openPreviewOf('pdf-jpx.pdf');
		await results.waitForPdfPage(program.browser, 'Page 1');
		await closeWithEscape();
	});

	/** The red of the first page's picture across its middle, at the centre of each of `stripes` stripes. */
	function stripeReds(stripes) {
		return program.browser.execute((count) => {
			const canvas = document.querySelector('[role="dialog"] [role="group"][aria-label="Page 1"] canvas');
			const context = canvas.getContext('2d');
			return Array.from({ length: count }, (_, i) => {
				const x = Math.floor(((i + 0.5) / count) * canvas.width);
				return context.getImageData(x, Math.floor(canvas.height / 2), 1, 1).data[0];
			});
		}, stripes);
	}

	// 20.5 megapixels, under the limit, but wider than a canvas: the library makes the picture
	// smaller before it is drawn, which once took gigabytes, and this web view draws a picture
	// that wide wrongly past its 32,767th column. A page that takes longer than a page may is
	// refused.
	for (const name of ['pdf-wide-rgb.pdf', 'pdf-wide-grey.pdf']) {
		test(`${name}, a JPEG of 40,000 × 512 pixels in 20 stripes, is drawn to its last stripe without taking a gigabyte`, async () => {
			const { browser } = program;
			const web = webProcessPid();
			const before = memoryOf(web).rssMiB;
			let peak = before;
			let first;
			await openPreviewOf(name);
			await browser.waitUntil(
				async () => {
					peak = Math.max(peak, memoryOf(web).rssMiB);
					first = (await results.pdfPages(browser)).find((page) => page.label === 'Page 1');
					return (first?.ink && !first.busy) || /too complex/.test(first?.text ?? '');
				},
				{ ...WAIT, timeout: 60_000, timeoutMsg: `${name} was neither drawn nor refused: ${JSON.stringify(first)}` }
			);
			assert.doesNotMatch(first.text, /too complex/);
			assert.ok(peak - before < 1024, `the web process grew by ${(peak - before).toFixed(0)} MiB`);
			const reds = await stripeReds(20);
			assert.deepEqual(
				reds.map((red) => (red < 64 ? 'black' : red > 192 ? 'white' : 'grey')),
				Array.from({ length: 20 }, (_, i) => (i % 2 ? 'white' : 'black')),
				`the stripes' reds: ${reds}`
			);
			await closeWithEscape();
		});
	}

	for (const [name, shows] of [
		['pdf-path.pdf', /This page is too complex to preview\./],
		['pdf-forms.pdf', /This page is too complex to preview\./],
		['pdf-image.pdf', /Images too large to preview are left out of the pages\./],
		['pdf-jbig2.pdf', /Images too large to preview are left out of the pages\./]
	]) {
		test(`${name}, made to cost far more than it shows, is refused without holding up the window, and all work ends with its preview`, async () => {
			const { browser } = program;
			const web = webProcessPid();
			const before = memoryOf(web).rssMiB;
			let peak = before;
			await openPreviewOf(name);
			// Every check below is a call into the page: each is answered while the file is at work.
			await browser.waitUntil(
				async () => {
					peak = Math.max(peak, memoryOf(web).rssMiB);
					const body = (await results.previewDialog(browser))?.body ?? '';
					return shows.test(body);
				},
				{ ...WAIT, timeout: 60_000, timeoutMsg: `${name} was not refused` }
			);
			await closeWithEscape();
			await waitUntilIdle(browser, web, { what: 'the web process' });
			peak = Math.max(peak, memoryOf(web).rssMiB);
			assert.ok(peak - before < 512, `the web process grew by ${(peak - before).toFixed(0)} MiB`);
		});
	}
});
