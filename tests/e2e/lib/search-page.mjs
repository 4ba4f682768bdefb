// The search application as a user meets it: its fields by id, its buttons by their text or
// accessible name, its status lines and tree rows by what they show.
import { answerNextFileDialog } from './dialog-answers.mjs';

const WAIT = { timeout: 20_000, interval: 50 };

function xpathLiteral(text) {
	if (!text.includes('"')) return `"${text}"`;
	return `concat("${text.split('"').join('", \'"\', "')}")`;
}

/** A button whose visible text or accessible label is exactly `name`. */
export function button(browser, name) {
	const literal = xpathLiteral(name);
	return browser.$(`//button[normalize-space(.)=${literal} or @aria-label=${literal}]`);
}

export async function click(browser, name) {
	const element = button(browser, name);
	await element.waitForClickable({ timeout: WAIT.timeout });
	await element.click();
}

/** The text of the primary action button: "Search", "Stop" or "Blocked". */
export async function primaryButtonText(browser) {
	return browser.execute(() => {
		const panel = document.querySelector('aside[aria-label="Search Builder"]');
		return panel?.querySelector('button')?.textContent.trim() ?? null;
	});
}

export async function typeName(browser, text) {
	const input = browser.$('#query-input');
	await input.waitForDisplayed({ timeout: WAIT.timeout });
	await input.setValue(text);
}

/** Waits until the page has loaded the drive roots (the default exclusions depend on them). */
export async function waitForSearchApp(browser) {
	await browser.$('#query-input').waitForDisplayed({ timeout: WAIT.timeout });
}

/** Folder scope with these folders, picked through the folder dialog's answer file. */
export async function chooseFolderScope(browser, folders) {
	await click(browser, 'Folder');
	answerNextFileDialog(folders);
	await click(browser, 'Browse for folders');
	await browser.waitUntil(
		async () => {
			const shown = await scopeFolders(browser);
			return folders.every((folder) => shown.includes(folder));
		},
		{ ...WAIT, timeoutMsg: `the scope did not list ${folders.join(', ')}` }
	);
}

/** The folders the scope card lists. */
export function scopeFolders(browser) {
	return browser.execute(() =>
		[...document.querySelectorAll('[aria-label="Selected folders"] li')].map((row) =>
			row.textContent.trim()
		)
	);
}

/** The status area's lines, or its one empty line. */
export function statusText(browser) {
	return browser.execute(() => {
		const results = document.querySelector('section[aria-label="Results"]');
		return results?.firstElementChild?.textContent.replace(/\s+/g, ' ').trim() ?? '';
	});
}

/** The status bar's first line: the status while searching, the result count afterwards. */
export function statusHeadline(browser) {
	return browser.execute(
		() => document.querySelector('[aria-label="Search status"] p')?.textContent.trim() ?? null
	);
}

/** The duration box's text and tooltip. */
export function durationBox(browser) {
	return browser.execute(() => {
		const box = document.querySelector(
			'[title="Elapsed search time"], [title="Last search duration"]'
		);
		return box ? { text: box.textContent.trim(), title: box.getAttribute('title') } : null;
	});
}

/** The four drive columns as "label count" texts. */
export function driveColumns(browser) {
	return browser.execute(() =>
		[...document.querySelectorAll('[aria-label="Search status"] li')].map((column) =>
			column.textContent.replace(/\s+/g, ' ').trim()
		)
	);
}

/** The result area's text when it shows no rows. */
export function resultAreaText(browser) {
	return browser.execute(() => {
		const results = document.querySelector('section[aria-label="Results"]');
		return results?.children[1]?.textContent.replace(/\s+/g, ' ').trim() ?? '';
	});
}

/**
 * The tree rows drawn now (the list is virtual: only rows in view): their path (the tooltip),
 * whether a folder, open state, spinner and "Empty" badge.
 */
export function treeRows(browser) {
	return browser.execute(() => {
		const area = document.querySelector('section[aria-label="Results"]')?.children[1];
		const rows = area ? [...area.querySelectorAll('[title]')] : [];
		return rows
			.filter((row) => row.closest('[title]') === row && row.querySelector('svg'))
			.map((row) => ({
				path: row.getAttribute('title'),
				// Both kinds of row are buttons now (a file row opens the file menu): the icon tells them apart.
				isDir: row.querySelector('svg.lucide-folder') !== null,
				open: row.getAttribute('aria-expanded'),
				scanning: row.querySelector('[aria-label="Scanning"]') !== null,
				empty: /\bEmpty\b/.test(row.textContent)
			}));
	});
}

/**
 * Brings the tree's row of `path` into view if the tree holds one: the tree draws only the rows in
 * view, so each call that does not find it drawn scrolls on a screenful (back to the top after the
 * end). Resolves whether the row is drawn; call it until it is.
 */
export function scrollTreeTowards(browser, path) {
	return browser.execute((path) => {
		const area = document.querySelector('section[aria-label="Results"]')?.children[1];
		if (!area) return false;
		if ([...area.querySelectorAll('[title]')].some((row) => row.getAttribute('title') === path)) return true;
		const list = [...area.querySelectorAll('*')].find(
			(element) => element.scrollHeight > element.clientHeight && /auto|scroll/.test(getComputedStyle(element).overflowY)
		);
		if (list) list.scrollTop = list.scrollTop + list.clientHeight >= list.scrollHeight - 1 ? 0 : list.scrollTop + list.clientHeight;
		return false;
	}, path);
}

/** Clicks the folder row of a path (opens or closes it). */
export async function toggleFolderRow(browser, path) {
	const row = browser.$(`//section[@aria-label="Results"]//button[@title=${xpathLiteral(path)}]`);
	await row.waitForClickable({ timeout: WAIT.timeout });
	await row.click();
}

/** Clicks open each folder row from the top down to `folder`, in a tree whose rows are all closed. */
export async function openFolderRowsDownTo(browser, folder) {
	const segments = folder.split('/').filter(Boolean);
	for (let i = 1; i <= segments.length; i++) await toggleFolderRow(browser, `/${segments.slice(0, i).join('/')}`);
}

export async function waitForSearchEnd(browser) {
	await browser.waitUntil(async () => (await primaryButtonText(browser)) !== 'Stop', {
		...WAIT,
		timeoutMsg: 'the search did not end'
	});
}

/**
 * Sets the title bar's search modes: streaming, batch (both off) or intent. The modes persist
 * in local storage, so every test sets what it needs.
 */
export async function setSearchMode(browser, mode) {
	const wantStreaming = mode === 'streaming';
	const wantIntent = mode === 'intent';
	for (let attempt = 0; attempt < 4; attempt++) {
		const state = await browser.execute(() => ({
			streaming: document.querySelector('[aria-label="Disable streaming mode"]') !== null,
			intent: document.querySelector('[aria-label="Disable intent explorer mode"]') !== null
		}));
		if (state.streaming === wantStreaming && state.intent === wantIntent) return;
		if (state.intent !== wantIntent) {
			await click(browser, wantIntent ? 'Enable intent explorer mode' : 'Disable intent explorer mode');
		} else {
			await click(browser, wantStreaming ? 'Enable streaming mode' : 'Disable streaming mode');
		}
	}
	throw new Error(`could not switch to ${mode} mode`);
}
