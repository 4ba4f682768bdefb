// The page has no frames, and a frame that page script makes gets no document: the window refuses
// every navigation of a frame, so whatever script a frame's document holds never runs.
import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { useProgramWithTree } from '../lib/program.mjs';

// A frame's document that loads runs its script within milliseconds of the frame joining the
// page; a quiet stretch this long after it shows that none did.
const QUIET_MS = 2000;

describe('frames that page script makes', () => {
	const program = useProgramWithTree({});

	test('run none of their script, whether it comes as srcdoc, a blob: or a data: URL', async () => {
		const ran = await program.browser.executeAsync((quietMs, done) => {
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
			const reports = [];
			const onMessage = (event) => reports.push(event.data);
			window.addEventListener('message', onMessage);
			const frames = documents.map((give) => {
				const frame = document.createElement('iframe');
				frame.hidden = true;
				give(frame);
				document.body.append(frame);
				return frame;
			});
			setTimeout(() => {
				window.removeEventListener('message', onMessage);
				for (const frame of frames) frame.remove();
				done(reports);
			}, quietMs);
		}, QUIET_MS);
		assert.deepEqual(ran, []);
	});
});
