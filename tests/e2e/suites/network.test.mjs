// Nothing the page or a frame of it asks for leaves the machine: every request to a network
// address is refused in the page, before it is made.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { after, before, describe, test } from 'node:test';
import { useProgramWithTree } from '../lib/program.mjs';

describe('requests to the network', () => {
	const program = useProgramWithTree({ 'a.txt': 'a' });
	const arrived = [];
	let server;

	before(async () => {
		// Answers anything, and counts every connection, WebSocket upgrades included.
		server = createServer((request, response) => response.end('reached'));
		server.on('connection', () => arrived.push('connection'));
		await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
	});
	after(() => server?.close());

	test('fetch, image, script, frame and WebSocket requests from page script never arrive', async () => {
		const base = `http://127.0.0.1:${server.address().port}`;
		const refused = await program.browser.executeAsync((base, done) => {
			// A refusal is told by its rule and the address's scheme (a frame's is cut to its origin).
			const seen = new Set();
			document.addEventListener('securitypolicyviolation', (event) => {
				seen.add(`${event.violatedDirective} ${new URL(event.blockedURI).protocol}`);
				if (seen.size === 5) done([...seen].sort());
			});
			fetch(`${base}/fetch`).catch(() => undefined);
			new Image().src = `${base}/image`;
			const script = document.createElement('script');
			script.src = `${base}/script.js`;
			document.head.append(script);
			const frame = document.createElement('iframe');
			frame.src = `${base}/frame`;
			document.body.append(frame);
			try {
				new WebSocket(`${base.replace('http', 'ws')}/socket`);
			} catch {
				// Refused at once ("The operation is insecure"), as well as reported.
			}
		}, base);
		assert.deepEqual(refused, ['connect-src http:', 'connect-src ws:', 'frame-src http:', 'img-src http:', 'script-src-elem http:']);
		assert.deepEqual(arrived, []);
	});
});
