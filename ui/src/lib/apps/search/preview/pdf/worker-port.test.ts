import { describe, expect, it, vi } from 'vitest';
import { EndablePort, type WorkerLike } from './worker-port';

/** A worker that records what it is sent and answers nothing by itself. */
function fakeWorker() {
	let listener: ((event: MessageEvent) => void) | null = null;
	const worker = {
		sent: [] as unknown[],
		terminated: false,
		postMessage(message: unknown) {
			this.sent.push(message);
		},
		addEventListener(_type: 'message', added: (event: MessageEvent) => void) {
			listener = added;
		},
		terminate() {
			this.terminated = true;
		},
		/** The worker sends `data` to the page. */
		send(data: unknown) {
			listener?.(new MessageEvent('message', { data }));
		}
	};
	return worker satisfies WorkerLike;
}

/** Everything the port passes on to the library, as it arrives. */
function heard(port: EndablePort): unknown[] {
	const messages: unknown[] = [];
	port.addEventListener('message', (event) => messages.push((event as MessageEvent).data));
	return messages;
}

const request = (action: string, callbackId: number) => ({ sourceName: 'd0', targetName: 'd0_worker', action, callbackId, data: null });

describe('the port to the parsing worker', () => {
	it('passes messages both ways, and the worker\'s own reports to their listener only', () => {
		const worker = fakeWorker();
		const own = vi.fn();
		const port = new EndablePort(worker, own);
		const messages = heard(port);
		port.postMessage(request('GetPage', 1));
		worker.send({ sourceName: 'd0_worker', targetName: 'd0', callback: 1, callbackId: 1, data: 'page' });
		worker.send({ type: 'report' });
		expect(worker.sent).toEqual([request('GetPage', 1)]);
		expect(messages).toEqual([{ sourceName: 'd0_worker', targetName: 'd0', callback: 1, callbackId: 1, data: 'page' }]);
		expect(own).toHaveBeenCalledWith({ type: 'report' });
	});

	it('once ended, terminates the worker and answers what is still awaited: the goodbye with success, the rest with an abort', async () => {
		const worker = fakeWorker();
		const port = new EndablePort(worker);
		const messages = heard(port);
		port.postMessage(request('GetPage', 1));
		port.postMessage(request('GetPage', 2));
		worker.send({ sourceName: 'd0_worker', targetName: 'd0', callback: 1, callbackId: 1, data: 'page' });
		port.end();
		port.postMessage(request('Terminate', 3));
		worker.send({ sourceName: 'd0_worker', targetName: 'd0', callback: 1, callbackId: 2, data: 'late' });
		await Promise.resolve();

		expect(worker.terminated).toBe(true);
		expect(worker.sent).toHaveLength(2);
		expect(messages.slice(1)).toEqual([
			{
				sourceName: 'd0_worker',
				targetName: 'd0',
				callbackId: 2,
				callback: 2,
				reason: { name: 'AbortException', message: 'Worker was terminated.' }
			},
			{ sourceName: 'd0_worker', targetName: 'd0', callbackId: 3, callback: 1, data: null }
		]);
	});
});
