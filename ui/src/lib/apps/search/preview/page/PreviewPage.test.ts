import { render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import PreviewPage from './PreviewPage.svelte';
import { PREVIEW_HANDED_OVER } from './preview-request';

// A page started ahead loads the PDF library and starts its parsing worker before it knows its file.
const parser = vi.hoisted(() => ({ start: vi.fn(), end: vi.fn() }));
vi.mock('../pdf/pdf-parser', () => ({ startPdfParserAhead: parser.start, endPdfParserAhead: parser.end }));
vi.mock('../pdf/pdf-document', () => ({}));

function openAt(query: string) {
	history.replaceState(null, '', `/preview?${query}`);
	return render(PreviewPage);
}

afterEach(() => {
	vi.clearAllMocks();
	history.replaceState(null, '', '/');
	delete document.documentElement.dataset.theme;
	document.documentElement.classList.remove('dark');
});

describe('the preview page', () => {
	it('shows a text file as text, never as markup, in the theme its address names', async () => {
		const fetchFile = vi.fn(
			async (_url: string, _init: RequestInit) =>
				new Response('<img src=x onerror=alert(1)>', { status: 206, headers: { 'Content-Range': 'bytes 0-27/900000' } })
		);
		vi.stubGlobal('fetch', fetchFile);
		const { container } = openAt(`kind=text&path=${encodeURIComponent('/web/page.html')}&theme=dark`);
		await screen.findByText('Only the beginning of this file is shown.');
		expect(document.documentElement.dataset.theme).toBe('dark');
		expect(document.documentElement.classList.contains('dark')).toBe(true);

		expect(fetchFile.mock.calls[0][0]).toBe('asset://localhost/%2Fweb%2Fpage.html');
		expect(container.querySelector('pre')?.textContent).toBe('<img src=x onerror=alert(1)>');
		expect(container.querySelector('img')).toBeNull();
		expect(parser.start).not.toHaveBeenCalled();
	});

	it('says so for an address that names no file to show, and reads nothing', async () => {
		const fetchFile = vi.fn();
		vi.stubGlobal('fetch', fetchFile);
		openAt('kind=unsupported&path=%2Fa.bin');
		expect(await screen.findByText('Failed to load preview')).toBeTruthy();
		expect(document.documentElement.dataset.theme).toBe('light');
		expect(fetchFile).not.toHaveBeenCalled();
	});

	it('started ahead of any preview, starts a PDF worker, waits for the shell to hand it its file, and ends the worker for a file of another kind', async () => {
		const fetchFile = vi.fn(async (_url: string) => new Response('handed over', { status: 200 }));
		vi.stubGlobal('fetch', fetchFile);
		history.replaceState(null, '', '/preview');
		const { container } = render(PreviewPage);
		await Promise.resolve();
		expect(fetchFile).not.toHaveBeenCalled();
		expect(container.textContent?.trim()).toBe('');
		expect(parser.start).toHaveBeenCalledTimes(1);
		expect(parser.end).not.toHaveBeenCalled();

		history.replaceState(null, '', `/preview?kind=text&path=${encodeURIComponent('/notes/later.txt')}&theme=light`);
		dispatchEvent(new Event(PREVIEW_HANDED_OVER));
		await screen.findByText('handed over');
		expect(fetchFile.mock.calls[0][0]).toBe('asset://localhost/%2Fnotes%2Flater.txt');
		expect(parser.end).toHaveBeenCalledTimes(1);
	});
});
