import { cleanup, fireEvent, render, screen, waitFor } from '@testing-library/svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync } from 'svelte';
import { installTestBridge } from '../controller/test-bridge';
import ResultOverlays from './ResultOverlays.svelte';
import { createResultPreviews } from './result-previews.svelte';

function setWindowSize(width: number, height: number) {
	Object.assign(window, { innerWidth: width, innerHeight: height });
}

/** Where the placeholder of the file preview's view is laid out. */
let viewRect = { x: 0, y: 0, width: 0, height: 0 };

beforeEach(() => {
	setWindowSize(800, 600);
	viewRect = { x: 100, y: 80, width: 600, height: 420 };
	vi.spyOn(HTMLElement.prototype, 'getBoundingClientRect').mockImplementation(function (this: HTMLElement) {
		if (this.hasAttribute('data-preview-view')) {
			const { x, y, width, height } = viewRect;
			return { x, y, width, height, top: y, left: x, right: x + width, bottom: y + height, toJSON() {} };
		}
		const size = this.getAttribute('role') === 'menu' ? { width: 160, height: 80 } : { width: 0, height: 0 };
		return { ...size, x: 0, y: 0, top: 0, left: 0, right: size.width, bottom: size.height, toJSON() {} };
	});
	// jsdom lays nothing out: sizes change only when a test says so, by a window resize.
	vi.stubGlobal(
		'ResizeObserver',
		class {
			observe() {}
			disconnect() {}
		}
	);
});

afterEach(() => {
	delete window.__KELVO_BRIDGE__;
});

/** A bridge that answers the preview view's calls and keeps their channels. */
function previewBridge() {
	const bridge = installTestBridge();
	for (const call of ['plugin:preview|open', 'plugin:preview|place', 'plugin:preview|close']) bridge.answer(call, () => null);
	return bridge;
}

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

/** Chooses Preview in the file menu of the file at `path`. */
async function choosePreview(previews: ReturnType<typeof renderOverlays>, path: string) {
	previews.openFileMenu(pointer(10, 10), path, path.slice(path.lastIndexOf('/') + 1));
	flushSync();
	await fireEvent.click(screen.getByRole('menuitem', { name: 'Preview' }));
}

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

	it('lays the preview’s view over the dialog’s body, keeps it there, and shows its status and its stop', async () => {
		const bridge = previewBridge();
		const previews = renderOverlays();
		await choosePreview(previews, '/docs/a.pdf');
		const dialog = await screen.findByRole('dialog', { name: 'a.pdf' });
		await waitFor(() => expect(bridge.callsOf('plugin:preview|open')).toHaveLength(1));
		expect(bridge.callsOf('plugin:preview|open')[0]).toMatchObject({ path: '/docs/a.pdf', kind: 'pdf', ...viewRect });
		expect(screen.queryByRole('menu')).toBeNull();

		viewRect = { ...viewRect, y: 50, height: 300 };
		window.dispatchEvent(new Event('resize'));
		expect(bridge.callsOf('plugin:preview|place')).toEqual([viewRect]);

		const [opened] = bridge.calls;
		bridge.send(opened, { event: 'status', text: 'Page 3 of 12' });
		await waitFor(() => expect(dialog.textContent).toContain('Page 3 of 12'));
		bridge.send(opened, { event: 'stopped', reason: 'frozen' });
		await screen.findByText('This preview was stopped: it stopped answering.');
		expect(dialog.querySelector('[data-preview-view]')).toBeNull();
		expect(dialog.textContent).not.toContain('Page 3 of 12');
		expect(bridge.callsOf('plugin:preview|close')).toHaveLength(1);

		await fireEvent.keyDown(window, { key: 'Escape' });
		expect(screen.queryByRole('dialog')).toBeNull();
	});

	it('closes the view as Escape pressed in it closes the preview, and as the overlays go', async () => {
		const bridge = previewBridge();
		const previews = renderOverlays();
		await choosePreview(previews, '/notes/a.txt');
		await waitFor(() => expect(bridge.callsOf('plugin:preview|open')).toHaveLength(1));
		bridge.send(bridge.calls[0], { event: 'escape' });
		await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
		expect(bridge.callsOf('plugin:preview|close')).toHaveLength(1);

		await choosePreview(previews, '/notes/b.txt');
		await waitFor(() => expect(bridge.callsOf('plugin:preview|open')).toHaveLength(2));
		cleanup();
		expect(bridge.callsOf('plugin:preview|close')).toHaveLength(2);
	});

	it('shows the notice for an unsupported file itself, with no view', async () => {
		const bridge = previewBridge();
		const previews = renderOverlays();
		await choosePreview(previews, '/bin/tool');
		await screen.findByText('This file type is not supported for preview yet.');
		expect(bridge.calls).toEqual([]);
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
