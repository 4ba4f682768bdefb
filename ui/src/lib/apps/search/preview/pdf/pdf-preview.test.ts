import { flushSync } from 'svelte';
import { describe, expect, it, vi } from 'vitest';
import type * as PdfLibrary from './pdf-document';
import { PdfPreviewModel } from './pdf-preview.svelte';

type Events = PdfLibrary.PdfEvents;

/** A library whose openings the test answers: each records its password, events and signal. */
function fakeLibrary() {
	const openings: { password: string | undefined; events: Events; signal: AbortSignal; finish(): void; fail(error: Error): void }[] = [];
	const document = {
		numPages: 3,
		getPage: async () => ({ getViewport: () => ({ width: 100, height: 150 }) })
	};
	const library = {
		openPdf: vi.fn(
			(_url: string, signal: AbortSignal, events: Events, password?: string) =>
				new Promise((resolve, reject) => {
					openings.push({
						password,
						events,
						signal,
						finish: () => resolve({ document, destroy: () => undefined }),
						fail: reject
					});
				})
		)
	} as unknown as typeof PdfLibrary;
	return { library, openings };
}

async function settle() {
	for (let i = 0; i < 5; i++) await Promise.resolve();
	flushSync();
}

describe('a PDF preview', () => {
	it('asks for the password, tries each in the same opening, and opens with the right one', async () => {
		const { library, openings } = fakeLibrary();
		const model = new PdfPreviewModel('asset://x', async () => library);
		model.open();
		await settle();
		const answer = vi.fn();
		openings[0].events.onPassword(answer, false);
		expect(model.view).toEqual({ kind: 'password', wrong: false });
		model.submitPassword('guess');
		expect(answer).toHaveBeenLastCalledWith('guess');
		expect(model.view.kind).toBe('loading');
		openings[0].events.onPassword(answer, true);
		expect(model.view).toEqual({ kind: 'password', wrong: true });
		model.submitPassword('secret');
		openings[0].finish();
		await settle();
		expect(model.view).toMatchObject({ kind: 'shown', pages: [1, 2, 3], count: 3, aspect: 1.5 });
		expect(library.openPdf).toHaveBeenCalledTimes(1);
	});

	it('refuses a page over budget and opens the document again without it, with the password that worked', async () => {
		const { library, openings } = fakeLibrary();
		const model = new PdfPreviewModel('asset://x', async () => library);
		model.open();
		await settle();
		openings[0].events.onPassword(() => undefined, false);
		model.submitPassword('secret');
		openings[0].finish();
		await settle();

		openings[0].events.onPageOverBudget(2);
		expect(openings[0].signal.aborted).toBe(true);
		expect(model.refused.has(2)).toBe(true);
		expect(model.view).toMatchObject({ kind: 'shown', document: null });
		await settle();
		expect(openings[1].password).toBe('secret');
		openings[1].finish();
		await settle();
		expect(model.view).toMatchObject({ kind: 'shown', document: { numPages: 3 } });

		// A report from the ended opening changes nothing.
		openings[0].events.onPageOverBudget(3);
		expect(model.refused.has(3)).toBe(false);
	});

	it('shows why a file cannot be opened, and ends the opening when closed', async () => {
		const { library, openings } = fakeLibrary();
		const model = new PdfPreviewModel('asset://x', async () => library);
		model.open();
		await settle();
		openings[0].fail(new Error('Invalid PDF structure.'));
		await settle();
		expect(model.view).toEqual({ kind: 'failed', message: 'Invalid PDF structure.' });

		const again = new PdfPreviewModel('asset://y', async () => library);
		again.open();
		await settle();
		again.close();
		expect(openings[1].signal.aborted).toBe(true);
	});
});
