import { render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it, vi } from 'vitest';
import PreviewPage from './PreviewPage.svelte';

function openAt(query: string) {
	history.replaceState(null, '', `/preview?${query}`);
	return render(PreviewPage);
}

afterEach(() => {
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
		expect(document.documentElement.dataset.theme).toBe('dark');
		expect(document.documentElement.classList.contains('dark')).toBe(true);

		await screen.findByText('Only the beginning of this file is shown.');
		expect(fetchFile.mock.calls[0][0]).toBe('asset://localhost/%2Fweb%2Fpage.html');
		expect(container.querySelector('pre')?.textContent).toBe('<img src=x onerror=alert(1)>');
		expect(container.querySelector('img')).toBeNull();
	});

	it('says so for an address that names no file to show, and reads nothing', () => {
		const fetchFile = vi.fn();
		vi.stubGlobal('fetch', fetchFile);
		openAt('kind=unsupported&path=%2Fa.bin');
		expect(screen.getByText('Failed to load preview')).toBeTruthy();
		expect(document.documentElement.dataset.theme).toBe('light');
		expect(fetchFile).not.toHaveBeenCalled();
	});
});
