// The result views as a user meets them: the layout chosen in the title bar, the focus panel,
// the group list, the context menus and the previews, found by their labels and texts.

import { inPreview } from './preview-view.mjs';
import * as page from './search-page.mjs';

const WAIT = { timeout: 20_000, interval: 50 };

function xpathLiteral(text) {
	if (!text.includes('"')) return `"${text}"`;
	return `concat("${text.split('"').join('", \'"\', "')}")`;
}

/** Chooses "Default", "Focus" or "Group" in the title bar's layout menu. */
export async function chooseLayout(browser, label) {
	await (await browser.$('button[aria-label="Explorer layout mode"]')).click();
	const option = await browser.$(`[role="option"]=${label}`);
	await option.waitForClickable({ timeout: WAIT.timeout });
	await option.click();
}

/**
 * A streaming search by name in one folder, shown in the tree layout; resolves once it ended.
 * The modes and the layout persist in local storage, so each search sets them.
 */
export async function searchFolderByName(browser, name, folder) {
	await page.waitForSearchApp(browser);
	await page.setSearchMode(browser, 'streaming');
	await chooseLayout(browser, 'Default');
	await page.typeName(browser, name);
	await page.chooseFolderScope(browser, [folder]);
	await page.click(browser, 'Search');
	await page.waitForSearchEnd(browser);
}

/** A row of the result area (tree, focus panel or group list) whose tooltip is the path. */
export function resultRow(browser, path, within = 'section[aria-label="Results"]') {
	return browser.$(within).$(`.//button[@title=${xpathLiteral(path)}]`);
}

/** Clicks a row with the given mouse button ("left" or "right"). */
export async function clickRow(browser, path, button = 'left', within) {
	const row = await resultRow(browser, path, within);
	await row.waitForClickable({ timeout: WAIT.timeout });
	await row.click({ button });
}

/** The focus layout's top bar text. */
export async function focusTopBar(browser) {
	return (await browser.$('input[aria-label="Focused folder"]')).getValue();
}

/** The focus panel's rows: name and whether a folder, in the order shown. */
export function focusPanelRows(browser) {
	return browser.execute(() => {
		const panel = document.querySelector('section[aria-label="Focus panel"]');
		// Rows carry their path as the tooltip; Back is named by its label.
		return [...(panel?.querySelectorAll('button[title]:not([aria-label])') ?? [])].map((row) => ({
			name: row.querySelectorAll('span')[0]?.textContent.trim(),
			path: row.getAttribute('title')
		}));
	});
}

/** Waits until the focus panel's rows have exactly these names. */
export async function waitForFocusPanel(browser, names) {
	let last = [];
	await browser.waitUntil(
		async () => {
			last = (await focusPanelRows(browser)).map((row) => row.name);
			return JSON.stringify(last) === JSON.stringify(names);
		},
		{ ...WAIT, timeoutMsg: `focus panel shows ${JSON.stringify(last)}, not ${JSON.stringify(names)}` }
	);
}

/** The group list's drawn rows: headers as { header, count } and entries as { path }. */
export function groupRows(browser) {
	return browser.execute(() => {
		const list = document.querySelector('[aria-label="Grouped results"]');
		return [...(list?.querySelectorAll('[role="heading"], button[title]') ?? [])].map((row) =>
			row.getAttribute('role') === 'heading'
				? {
						header: row.querySelectorAll('span')[0].textContent.trim(),
						count: Number(row.querySelectorAll('span')[1].textContent)
					}
				: { path: row.getAttribute('title') }
		);
	});
}

/** The open context menu's item labels and its box, or null when none is open. */
export function openMenu(browser) {
	return browser.execute(() => {
		const menu = document.querySelector('[role="menu"]');
		if (!menu) return null;
		const { left, top, right, bottom } = menu.getBoundingClientRect();
		return {
			items: [...menu.querySelectorAll('[role="menuitem"]')].map((item) => item.textContent.trim()),
			box: { left, top, right, bottom },
			window: { width: innerWidth, height: innerHeight }
		};
	});
}

export async function chooseMenuItem(browser, label) {
	const item = await browser.$(`//*[@role="menuitem"][normalize-space(.)=${xpathLiteral(label)}]`);
	await item.waitForClickable({ timeout: WAIT.timeout });
	await item.click();
}

/**
 * What the open file preview's own page shows: its text and its preformatted block. While that
 * page has not shown anything yet, its text is "Loading preview...", as it will be first.
 */
function previewPageContent(browser) {
	return inPreview(browser, () =>
		browser.execute(() => {
			const shown = document.querySelector('p, pre, img, audio, video, [role="document"], form');
			if (document.readyState !== 'complete' || !shown) return { body: 'Loading preview...', pre: null };
			const shownText = document.body.cloneNode(true);
			for (const script of shownText.querySelectorAll('script')) script.remove();
			return {
				body: shownText.textContent.replace(/\s+/g, ' ').trim(),
				pre: document.querySelector('pre')?.textContent ?? null
			};
		})
	);
}

/**
 * The open preview dialog: its title, path line and body, or null when none is open. A file's
 * content is shown by a view of its own over the dialog's body: its body is that view's text.
 */
export async function previewDialog(browser) {
	const dialog = await browser.execute(() => {
		const dialog = document.querySelector('[role="dialog"]');
		if (!dialog) return null;
		const header = dialog.querySelector('header');
		const body = header.nextElementSibling;
		return {
			title: header.querySelector('h2').textContent.trim(),
			path: header.querySelector('p').textContent.trim(),
			status: header.querySelector('[aria-live]')?.textContent.trim() ?? '',
			body: body.textContent.replace(/\s+/g, ' ').trim(),
			pre: body.querySelector('pre')?.textContent ?? null,
			view: body.querySelector('[data-preview-view]') !== null,
			rows: [...body.querySelectorAll('li')].map((row) => ({
				name: row.querySelectorAll('span')[0]?.textContent.trim(),
				isDir: row.querySelector('svg')?.classList.contains('lucide-folder') ?? false
			}))
		};
	});
	if (!dialog?.view) return dialog;
	const content = (await previewPageContent(browser)) ?? { body: 'Loading preview...', pre: null };
	return { ...dialog, body: content.body, pre: content.pre };
}

/** Waits until a preview dialog is open and no longer loading; returns what it shows. */
export async function waitForPreview(browser) {
	let shown = null;
	await browser.waitUntil(
		async () => {
			shown = await previewDialog(browser);
			return shown !== null && !/^Loading (folder )?preview\.\.\.$/.test(shown.body);
		},
		{ ...WAIT, timeoutMsg: `the preview did not finish loading: ${JSON.stringify(shown)}` }
	);
	return shown;
}

/** Whether any menu or preview is open. */
export function overlaysOpen(browser) {
	return browser.execute(() => ({
		menu: document.querySelector('[role="menu"]') !== null,
		dialog: document.querySelector('[role="dialog"]') !== null
	}));
}

/**
 * The pages of the previewed PDF that are in the page list, each with its text, whether ink
 * shows on its canvas and whether it is still being drawn.
 */
export async function pdfPages(browser) {
	const pages = await inPreview(browser, () => browser.execute(() =>
		[...document.querySelectorAll('[role="document"] [role="group"]')].map((page) => {
			const canvas = page.querySelector('canvas');
			let ink = false;
			if (canvas && canvas.width > 0) {
				const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
				for (let i = 0; i < pixels.length && !ink; i += 4) ink = pixels[i + 3] > 0 && pixels[i] < 128;
			}
			return {
				label: page.getAttribute('aria-label'),
				text: page.textContent.replace(/\s+/g, ' ').trim(),
				ink,
				busy: page.getAttribute('aria-busy') === 'true'
			};
		})
	));
	return pages ?? [];
}

/** Waits until the previewed PDF's page `label` is drawn, with `text` in its text layer. */
export async function waitForPdfPage(browser, label, text = '') {
	let pages = [];
	await browser.waitUntil(
		async () => {
			pages = await pdfPages(browser);
			return pages.some((page) => page.label === label && page.text.includes(text) && page.ink && !page.busy);
		},
		{ ...WAIT, timeoutMsg: `${label} not drawn with "${text}": ${JSON.stringify(pages)}` }
	);
}

/** Previews the file of the row `path` through its menu; resolves with what the preview shows. */
export async function previewFile(browser, path) {
	await clickRow(browser, path, 'right');
	await chooseMenuItem(browser, 'Preview');
	return waitForPreview(browser);
}
