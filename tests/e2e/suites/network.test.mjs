// Nothing the page or a frame of it asks for leaves the machine: every request to a network
// address is refused in the page, before it is made, and what the web view starts on its own (a
// connection to a link's address while it asks whether to follow it) has no route out.
import assert from 'node:assert/strict';
import { once } from 'node:events';
import { createServer } from 'node:http';
import { connect } from 'node:net';
import { after, before, describe, test } from 'node:test';
import { invokeFromPage } from '../lib/page.mjs';
import { useProgramWithTree } from '../lib/program.mjs';

describe('requests to the network', () => {
	const program = useProgramWithTree({ 'a.txt': 'a' });
	// The port each connection came from, WebSocket upgrades included.
	const arrived = [];
	let server;

	before(async () => {
		// Answers anything.
		server = createServer((request, response) => response.end('reached'));
		server.on('connection', (socket) => arrived.push(socket.remotePort));
		await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
	});
	after(() => server?.close());

	/**
	 * The connections that reached the listener before one the test opens now: the listener takes
	 * them in the order they were opened, so one begun before this call is among them.
	 */
	async function connectionsBeforeNow() {
		const socket = connect(server.address().port, '127.0.0.1');
		await once(socket, 'connect');
		const own = socket.localPort;
		while (!arrived.includes(own)) await once(server, 'connection');
		socket.destroy();
		return arrived.splice(0).filter((port) => port !== own);
	}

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
		assert.deepEqual(await connectionsBeforeNow(), []);
	});

	test('a click on a link to a network address, or a navigation to one, opens no connection', async () => {
		const base = `http://127.0.0.1:${server.address().port}`;
		await program.browser.execute((base) => {
			const link = document.createElement('a');
			link.id = 'network-link';
			link.href = `${base}/link`;
			link.textContent = 'a link';
			link.style.cssText = 'position: fixed; top: 50%; left: 50%; z-index: 10000; padding: 20px; background: white;';
			document.body.append(link);
		}, base);
		await (await program.browser.$('#network-link')).click();
		await program.browser.execute((base) => {
			document.getElementById('network-link').remove();
			location.href = `${base}/navigation`;
		}, base);
		// The page stayed: it still answers through its bridge. The program takes up what the page
		// sends in order, so it answers these calls after it has decided the click's navigation
		// and the script's, which leaves for it on the page's next turn; a connection begun for
		// either was begun by then.
		for (let call = 0; call < 2; call += 1) {
			assert.equal((await invokeFromPage(program.browser, 'plugin:window|is_visible')).ok, true);
		}
		assert.deepEqual(await connectionsBeforeNow(), []);
	});

	test('the page may compile WebAssembly, but never turns text into script', async () => {
		const outcome = await program.browser.executeAsync((done) => {
			const refused = (run) => {
				try {
					run();
					return 'ran';
				} catch (error) {
					return error.name;
				}
			};
			// The smallest module: its magic number and version.
			const module = new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00]);
			WebAssembly.compile(module).then(
				() => done({ eval: refused(() => eval('1')), function: refused(() => new Function('return 1')), wasm: 'compiled' }),
				(error) => done({ wasm: String(error) })
			);
		});
		assert.deepEqual(outcome, { eval: 'EvalError', function: 'EvalError', wasm: 'compiled' });
	});
});
