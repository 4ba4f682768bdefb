// The page has no frames, and a frame that page script makes gets no document: the window refuses
// every navigation of a frame, so whatever script a frame's document holds never runs.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { afterFramesDecided } from '../lib/frames.mjs';
import { useProgramWithTree } from '../lib/program.mjs';

describe('frames that page script makes', () => {
	const program = useProgramWithTree({});

	test('run none of their script, whether it comes as srcdoc, a blob: or a data: URL', async () => {
		await program.browser.execute(() => {
			const script = `<script>parent.postMessage(location.href, '*')<\/script>`;
			const documents = [
				(frame) => {
					frame.srcdoc = script;
				},
				(frame) => {
					frame.src = URL.createObjectURL(new Blob([script], { type: 'text/html' }));
				},
				(frame) => {
					frame.src = `data:text/html,${encodeURIComponent(script)}`;
				}
			];
			const probe = { reports: [], frames: [] };
			probe.onMessage = (event) => {
				if (event.source !== window) probe.reports.push(event.data);
			};
			window.__frameProbe = probe;
			window.addEventListener('message', probe.onMessage);
			for (const give of documents) {
				const frame = document.createElement('iframe');
				frame.hidden = true;
				give(frame);
				document.body.append(frame);
				probe.frames.push(frame);
			}
		});
		await afterFramesDecided(program.browser);
		const { ran, documents } = await program.browser.execute(() => {
			const { reports, frames, onMessage } = window.__frameProbe;
			window.removeEventListener('message', onMessage);
			// Each frame kept the empty document it began with (a data: document would be of
			// another origin).
			const documents = frames.map((frame) => {
				try {
					return frame.contentWindow.location.href;
				} catch {
					return 'another origin';
				}
			});
			for (const frame of frames) frame.remove();
			return { ran: reports, documents };
		});
		assert.deepEqual(documents, ['about:blank', 'about:blank', 'about:blank']);
		assert.deepEqual(ran, []);
	});
});
