// Reading a PDF in its preview, and what a preview may cost: the keys scroll it from the moment
// it opens, its title tells the page in view, a page shows it is being drawn, a protected
// document asks for its password, JPEG 2000 pictures and JPEGs wider than a canvas are drawn, the
// document's fonts stay in the preview's own page and go with it, and pages built to cost far
// more than they show are refused without holding up the window, taking memory or working on.
// The reader is the preview's own page, in a view and process of its own; the title, its status
// and the close button are the page's dialog.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { realpathSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { before, beforeEach, describe, test } from 'node:test';
import { hugeImagePdf, jbig2BombPdf, jpegTwoThousandPdf, nestedFormsPdf, pathBombPdf, wideJpegPdf } from '../lib/one-page-pdfs.mjs';
import { makePdf } from '../lib/pdf-files.mjs';
import { inPreview, keyFromDisplay } from '../lib/preview-view.mjs';
import { previewPeakMiB } from '../lib/previews.mjs';
import { memoryOf, previewProcessPid, waitUntilEnded, waitUntilIdle, webProcessPid } from '../lib/processes.mjs';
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

/** The status beside the dialog's title, in the page. */
function previewStatus(browser) {
	return browser.execute(() => document.querySelector('[role="dialog"] header h2 + span')?.textContent.trim() ?? null);
}

/** What has the keyboard's focus in the page, by its label. */
function pageFocus(browser) {
	return browser.execute(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.tagName ?? null);
}

/**
 * What the preview shows: its status beside the title, and in the preview's own page what has the
 * keyboard's focus, where its pages are scrolled and how long their list is.
 */
async function previewState(browser) {
	const status = await previewStatus(browser);
	const reader = await inPreview(browser, () =>
		browser.execute(() => {
			const list = document.querySelector('[role="document"] [aria-label^="Pages of"]');
			const active = document.activeElement;
			return {
				// The list's length, and the first page's row in it (the page and the gap below it).
				length: list?.firstElementChild.offsetHeight ?? null,
				firstPage: list?.querySelector('[aria-label="Page 1"]')?.parentElement.offsetHeight ?? null,
				focus: active?.getAttribute('aria-label') ?? active?.tagName ?? null,
				scrollTop: list?.scrollTop ?? null,
				atEnd: list ? list.scrollTop + list.clientHeight >= list.scrollHeight - 1 : null
			};
		})
	);
	return { status, ...(reader ?? { focus: null, scrollTop: null, atEnd: null }) };
}

/** Presses keys in the preview's own page, where the reader has the keyboard. */
const keysInPreview = (browser, keys) => inPreview(browser, () => browser.keys(keys));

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

	/** Waits until the dialog's status is `status`, looking in the page alone. */
	async function waitForStatus(status) {
		await program.browser.waitUntil(async () => (await previewStatus(program.browser)) === status, {
			...WAIT,
			timeoutMsg: `the dialog's status never read "${status}"`
		});
	}

	let ordinaryPeak;
	/** The peak of a preview's process that showed an ordinary PDF's first page; measured once. */
	async function ordinaryPdfPeak() {
		if (ordinaryPeak === undefined) {
			await openPreviewOf('pdf-six.pdf');
			await results.waitForPdfPage(program.browser, 'Page 1', SIX_PAGES[0]);
			ordinaryPeak = await previewPeakMiB(program.browser);
			await closeWithEscape();
		}
		return ordinaryPeak;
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
		await waitForStatus('Page 1 of 6');
		// The user's first key, before the test has switched to any window: the preview's view has
		// the keyboard from the moment it shows.
		keyFromDisplay('Next');
		let state = await waitForState((state) => state.scrollTop > 0, 'a scroll down by a key from the display');
		assert.equal(state.focus, 'Pages of pdf-six.pdf');
		await results.waitForPdfPage(browser, 'Page 1', SIX_PAGES[0]);
		// The list is as long as its pages at the width they are drawn, laid out or not, whatever
		// size the preview's view had when the document arrived: a list longer or shorter than its
		// pages changes length under a key's smooth scroll, which stops it short.
		await waitForState((state) => state.length === 6 * state.firstPage, 'a list as long as its six pages');

		await keysInPreview(browser, 'End');
		state = await waitForState((state) => state.atEnd && state.status === 'Page 6 of 6', 'its end');
		assert.equal(state.focus, 'Pages of pdf-six.pdf');
		await results.waitForPdfPage(browser, 'Page 6', SIX_PAGES[5]);
		// The page clicked leaves the list as it scrolls on; the keys go on working.
		await inPreview(browser, async () => (await browser.$('[role="group"][aria-label="Page 6"]')).click());
		await keysInPreview(browser, 'PageUp');
		await waitForState((next) => next.scrollTop < state.scrollTop, 'a scroll up');
		await keysInPreview(browser, 'Home');
		state = await waitForState((state) => state.scrollTop === 0 && state.status === 'Page 1 of 6', 'its start');
		await keysInPreview(browser, 'ArrowDown');
		await waitForState((state) => state.scrollTop > 0, 'a scroll down by an arrow');
		// A key scrolls smoothly: the next is judged from where this one comes to rest.
		let previous = -1;
		state = await waitForState((state) => {
			const still = state.scrollTop === previous;
			previous = state.scrollTop;
			return still;
		}, 'the scroll come to rest');
		await keysInPreview(browser, ' ');
		await waitForState((next) => next.scrollTop > state.scrollTop, 'a scroll down by Space');
		await closeWithEscape();
	});

	// The pages are the preview's own view, the close button the page's: Tab has to cross from one
	// view to the other, which only the shell can do.
	test('Tab goes round the dialog\'s own controls: from the pages to its close button and back', async () => {
		const { browser } = program;
		await openPreviewOf('pdf-six.pdf');
		await waitForStatus('Page 1 of 6');
		keyFromDisplay('Tab');
		try {
			await browser.waitUntil(async () => (await pageFocus(browser)) === 'Close preview', WAIT);
		} catch {
			assert.fail(`Tab from the pages left the focus on ${await pageFocus(browser)} in the page, ${(await previewState(browser)).focus} in the preview`);
		}
		// On from the close button, into the preview again: a key there reaches its pages. (A look
		// into the preview gives it the keyboard: the place is read before the Tab.)
		const before = (await previewState(browser)).scrollTop;
		await browser.execute(() => document.querySelector('[role="dialog"] button[aria-label="Close preview"]').focus());
		keyFromDisplay('Tab');
		await browser.waitUntil(async () => (await pageFocus(browser)) === 'Preview content', WAIT);
		keyFromDisplay('Next');
		await browser.waitUntil(async () => (await previewState(browser)).scrollTop > before, {
			...WAIT,
			timeoutMsg: 'PageDown after Tab into the preview did not scroll its pages'
		});
		await closeWithEscape();
	});

	test('the document\'s fonts are the preview\'s own: the page holds no more than before, and they go with the preview', async () => {
		const { browser } = program;
		const fonts = () => browser.execute(() => [...document.fonts].map((font) => font.family));
		const before = await fonts();
		await openPreviewOf('pdf-six.pdf');
		await results.waitForPdfPage(browser, 'Page 1', SIX_PAGES[0]);
		// The preview's page is built as the page is: the fonts it has beyond the page's are the document's.
		const documentFonts = (await inPreview(browser, fonts)).filter((family) => !before.includes(family));
		assert.ok(documentFonts.length > 0, 'the document added no font to the preview');
		assert.deepEqual(await fonts(), before, 'the document\'s fonts reached the page');
		const previewPid = previewProcessPid();
		await closeWithEscape();
		await waitUntilEnded(browser, previewPid, 'the closed preview\'s process');
		assert.deepEqual(await fonts(), before);
	});

	test('a page says it is being drawn until its ink is there; a damaged file keeps the dialog\'s size', async () => {
		const { browser } = program;
		// Watches the page's dialog from before the opening for its heights.
		await browser.execute(() => {
			const heights = (window.__dialogHeights = new Set());
			const observer = new MutationObserver(() => {
				const dialog = document.querySelector('[role="dialog"]');
				if (dialog) heights.add(Math.round(dialog.getBoundingClientRect().height));
			});
			observer.observe(document.body, { childList: true, subtree: true, characterData: true });
			window.__dialogObserver = observer;
		});
		const frameHeight = () =>
			inPreview(browser, () =>
				browser.execute(() => ({
					frame: Math.round(document.querySelector('[role="document"]')?.getBoundingClientRect().height ?? -1),
					view: innerHeight
				}))
			);
		await openPreviewOf('pdf-six.pdf');
		await results.waitForPdfPage(browser, 'Page 1', SIX_PAGES[0]);
		// The list draws a page as it scrolls into view: watched from before, the last one says it is
		// being drawn until its ink is there.
		await inPreview(browser, () =>
			browser.execute(() => {
				const drawing = (window.__drawingSeen = new Set());
				new MutationObserver(() => {
					for (const page of document.querySelectorAll('[role="group"]')) {
						if (/Drawing page\.\.\./.test(page.textContent)) drawing.add(page.getAttribute('aria-label'));
					}
				}).observe(document.body, { childList: true, subtree: true, characterData: true });
				const list = document.querySelector('[aria-label^="Pages of"]');
				list.scrollTop = list.scrollHeight;
			})
		);
		await results.waitForPdfPage(browser, 'Page 6', SIX_PAGES[5]);
		assert.ok(await inPreview(browser, () => browser.execute(() => window.__drawingSeen.has('Page 6'))), 'Page 6 never said it was being drawn');
		const drawn = (await results.pdfPages(browser)).find((page) => page.label === 'Page 6');
		assert.doesNotMatch(drawn.text, /Drawing page/);
		const withPages = await frameHeight();
		assert.equal(withPages.frame, withPages.view, 'the pages do not fill the preview');
		await closeWithEscape();

		await browser.execute(() => window.__dialogHeights.clear());
		await openPreviewOf('pdf-broken.pdf');
		const shown = await results.waitForPreview(browser);
		assert.match(shown.body, /Invalid PDF structure/);
		assert.deepEqual(await frameHeight(), withPages, 'the failure\'s frame is not the size of the pages\'');
		const heights = await browser.execute(() => {
			window.__dialogObserver.disconnect();
			return [...window.__dialogHeights];
		});
		assert.equal(heights.length, 1, `the dialog's heights: ${heights}`);
		await closeWithEscape();
	});

	test('a protected PDF asks for its password, says when one is wrong, and opens with the right one', async () => {
		const { browser } = program;
		await openPreviewOf('pdf-protected.pdf');
		await waitForState((state) => state.focus === 'Password', 'its password field with the focus');
		assert.match((await results.previewDialog(browser)).body, /This document is protected\. Enter its password to open it\./);

		await keysInPreview(browser, [...'not it', 'Enter']);
		await browser.waitUntil(async () => /not correct/.test((await results.previewDialog(browser)).body), WAIT);
		assert.equal((await previewState(browser)).focus, 'Password');
		await keysInPreview(browser, [...PASSWORD, 'Enter']);
		await results.waitForPdfPage(browser, 'Page 1', 'The protected page');
		const storage = () => browser.execute(() => JSON.stringify({ ...localStorage }) + JSON.stringify({ ...sessionStorage }));
		const stored = (await storage()) + (await inPreview(browser, storage));
		assert.ok(!stored.includes(PASSWORD), 'the password was stored');
		await closeWithEscape();

		// Escape typed into the field while it asks closes it too: the shell catches it before the
		// preview's page, and the driver's own keys would not pass there.
		await openPreviewOf('pdf-protected.pdf');
		await waitForState((state) => state.focus === 'Password', 'its password field with the focus');
		await inPreview(browser, async () => {
			const preview = await browser.getWindowHandle();
			keyFromDisplay('Escape');
			await browser.waitUntil(async () => !(await browser.getWindowHandles()).includes(preview), {
				...WAIT,
				timeoutMsg: 'Escape in the password field did not close the preview'
			});
		});
		assert.deepEqual(await results.overlaysOpen(browser), { menu: false, dialog: false });
	});

	test('a page\'s text keeps no more than 32 combining marks in a row', async () => {
		const { browser } = program;
		await openPreviewOf('pdf-marks.pdf');
		await results.waitForPdfPage(browser, 'Page 1');
		const text = await browser.waitUntil(
			() => inPreview(browser, () => browser.execute(() => document.querySelector('.textLayer')?.textContent || false)),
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
		return inPreview(program.browser, () => program.browser.execute((count) => {
			const canvas = document.querySelector('[role="group"][aria-label="Page 1"] canvas');
			const context = canvas.getContext('2d');
			return Array.from({ length: count }, (_, i) => {
				const x = Math.floor(((i + 0.5) / count) * canvas.width);
				return context.getImageData(x, Math.floor(canvas.height / 2), 1, 1).data[0];
			});
		}, stripes));
	}

	// 20.5 megapixels, under the limit, but wider than a canvas: the library makes the picture
	// smaller before it is drawn, which once took gigabytes, and this web view draws a picture
	// that wide wrongly past its 32,767th column. A page that takes longer than a page may is
	// refused.
	for (const name of ['pdf-wide-rgb.pdf', 'pdf-wide-grey.pdf']) {
		test(`${name}, a JPEG of 40,000 × 512 pixels in 20 stripes, is drawn to its last stripe without taking a gigabyte`, async () => {
			const { browser } = program;
			const ordinary = await ordinaryPdfPeak();
			let peak = 0;
			let first;
			await openPreviewOf(name);
			const preview = previewProcessPid();
			await browser.waitUntil(
				async () => {
					peak = Math.max(peak, memoryOf(preview)?.rssMiB ?? 0);
					first = (await results.pdfPages(browser)).find((page) => page.label === 'Page 1');
					return (first?.ink && !first.busy) || /too complex/.test(first?.text ?? '');
				},
				{ ...WAIT, timeout: 60_000, timeoutMsg: `${name} was neither drawn nor refused: ${JSON.stringify(first)}` }
			);
			assert.doesNotMatch(first.text, /too complex/);
			assert.ok(peak - ordinary < 1024, `the preview's process held ${(peak - ordinary).toFixed(0)} MiB more than for an ordinary PDF`);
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
			const ordinary = await ordinaryPdfPeak();
			const pagePid = webProcessPid();
			await openPreviewOf(name);
			// Every check below is a call into the page, then into the preview's own page: each is
			// answered while the file is at work.
			await browser.waitUntil(
				async () => {
					const body = (await results.previewDialog(browser))?.body ?? '';
					return shows.test(body);
				},
				{ ...WAIT, timeout: 60_000, timeoutMsg: `${name} was not refused` }
			);
			// Refused, the page is worked on no more: the preview's process goes quiet while it is open.
			const previewPid = previewProcessPid();
			const more = (await previewPeakMiB(browser)) - ordinary;
			assert.ok(more < 512, `the preview's process held ${more.toFixed(0)} MiB more than for an ordinary PDF`);
			await closeWithEscape();
			await waitUntilEnded(browser, previewPid, 'the closed preview\'s process');
			await waitUntilIdle(browser, pagePid, { what: 'the page\'s web process' });
			assert.equal(webProcessPid(), pagePid);
		});
	}
});
