import { fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync } from 'svelte';
import ResultOverlays from './ResultOverlays.svelte';
import { createResultPreviews } from './result-previews.svelte';

function setWindowSize(width: number, height: number) {
	Object.assign(window, { innerWidth: width, innerHeight: height });
}

beforeEach(() => {
	setWindowSize(800, 600);
	vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
		const size = this.getAttribute('role') === 'menu' ? { width: 160, height: 80 } : { width: 0, height: 0 };
		return { ...size, x: 0, y: 0, top: 0, left: 0, right: size.width, bottom: size.height, toJSON() {} };
	});
});

function renderOverlays(options: Partial<Parameters<typeof createResultPreviews>[0]> = {}) {
	const previews = createResultPreviews({ openInExplorer: vi.fn(), style: 'posix', ...options });
	render(ResultOverlays, { previews, displayPath: (path: string) => path });
	return previews;
}

const pointer = (clientX: number, clientY: number) => ({
	clientX,
	clientY,
	preventDefault() {},
	stopPropagation() {}
});

describe('ResultOverlays', () => {
	it('keeps a menu opened near the corner 8 px inside the window, also after a resize', async () => {
		const previews = renderOverlays();
		previews.openFileMenu(pointer(790, 590), '/a.txt', 'a.txt');
		flushSync();
		const menu = screen.getByRole('menu');
		await waitFor(() => expect([menu.style.left, menu.style.top]).toEqual(['632px', '512px']));

		setWindowSize(400, 300);
		window.dispatchEvent(new Event('resize'));
		await waitFor(() => expect([menu.style.left, menu.style.top]).toEqual(['232px', '212px']));
		expect(screen.getAllByRole('menuitem').map((item) => item.textContent?.trim())).toEqual([
			'Preview',
			'Open in File Manager'
		]);
	});

	it('previews a chosen file as text, never as markup, and closes everything on Escape', async () => {
		const fetchFile = vi.fn(
			async () =>
				new Response('<img src=x onerror=alert(1)>', {
					status: 206,
					headers: { 'Content-Range': 'bytes 0-27/900000' }
				})
		);
		const previews = renderOverlays({ fetchFile });
		previews.openFileMenu(pointer(10, 10), '/page.html', 'page.html');
		flushSync();
		await fireEvent.click(screen.getByRole('menuitem', { name: 'Preview' }));

		const dialog = await screen.findByRole('dialog', { name: 'page.html' });
		await waitFor(() => expect(dialog.querySelector('pre')?.textContent).toBe('<img src=x onerror=alert(1)>'));
		expect(dialog.querySelector('img')).toBeNull();
		expect(dialog.textContent).toContain('Only the beginning of this file is shown.');
		expect(screen.queryByRole('menu')).toBeNull();

		await fireEvent.keyDown(window, { key: 'Escape' });
		expect(screen.queryByRole('dialog')).toBeNull();
	});

	it('keeps the folder preview open when its folder is revealed', async () => {
		const openInExplorer = vi.fn(async () => undefined);
		const previews = renderOverlays({ openInExplorer, loadFolder: async () => ({ ok: true, entries: [] }) });
		await previews.openFolderPreview('/home', 'home');
		flushSync();
		expect(screen.getByText('Folder appears to be empty.')).toBeTruthy();
		await fireEvent.click(screen.getByRole('button', { name: 'Open in Files' }));
		expect(openInExplorer).toHaveBeenCalledWith('/home');
		expect(screen.getByRole('dialog', { name: 'Folder Preview: home' })).toBeTruthy();
	});
});
