import { afterEach, describe, expect, it, vi } from 'vitest';
import { installTestBridge, type TestBridge } from '../controller/test-bridge';
import { createPreviewView, stoppedMessage } from './preview-view';

const RECT = { x: 10, y: 20, width: 300, height: 200 };
const TARGET = { path: '/docs/a.pdf', kind: 'pdf', theme: 'dark' } as const;

let bridge: TestBridge;

function events() {
	return { onStatus: vi.fn(), onStopped: vi.fn(), onEscape: vi.fn(), onFocusOut: vi.fn() };
}

function setUp() {
	bridge = installTestBridge();
	for (const call of ['plugin:preview|open', 'plugin:preview|place', 'plugin:preview|close', 'plugin:preview|focus'])
		bridge.answer(call, () => null);
	return createPreviewView();
}

afterEach(() => bridge.uninstall());

describe('the preview view', () => {
	it('is opened over the rectangle with the file, its kind, the theme and a channel', () => {
		const view = setUp();
		view.open(TARGET, RECT, events());
		const [args] = bridge.callsOf('plugin:preview|open');
		expect(JSON.parse(JSON.stringify(args))).toEqual({
			...TARGET,
			...RECT,
			onEvent: expect.stringMatching(/^__CHANNEL__:\d+$/)
		});
	});

	it('gives the keyboard to the view only while one is open', () => {
		const view = setUp();
		view.focus();
		view.open(TARGET, RECT, events());
		view.focus();
		view.close();
		view.focus();
		expect(bridge.callsOf('plugin:preview|focus')).toHaveLength(1);
	});

	it('passes on the status, the stop, Escape and Tab out of it, and ignores what it does not know', () => {
		const view = setUp();
		const heard = events();
		view.open(TARGET, RECT, heard);
		const [call] = bridge.calls;
		for (const message of [
			{ event: 'status', text: 'Page 3 of 12' },
			{ event: 'status', text: 3 },
			{ event: 'progress', data: {} },
			null,
			{ event: 'escape' },
			{ event: 'focus-out' },
			{ event: 'stopped', reason: 'frozen' }
		]) {
			bridge.send(call, message);
		}
		expect(heard.onStatus.mock.calls).toEqual([['Page 3 of 12']]);
		expect(heard.onEscape).toHaveBeenCalledOnce();
		expect(heard.onFocusOut).toHaveBeenCalledOnce();
		expect(heard.onStopped.mock.calls).toEqual([['This preview was stopped: it stopped answering.']]);
	});

	it.each([
		['memory', 'This preview was stopped: it needed more memory than a preview may.'],
		['frozen', 'This preview was stopped: it stopped answering.'],
		['crashed', 'This preview was stopped: its process ended unexpectedly.'],
		['something new', 'This preview was stopped: its process ended unexpectedly.']
	])('says why it stopped for %s', (reason, message) => {
		expect(stoppedMessage(reason)).toBe(message);
	});

	it('hears no message of an opening replaced or closed since', () => {
		const view = setUp();
		const first = events();
		const second = events();
		view.open(TARGET, RECT, first);
		view.open({ ...TARGET, path: '/docs/b.pdf' }, RECT, second);
		const [firstCall, secondCall] = bridge.callsOf('plugin:preview|open').map((args) => ({ args }));
		bridge.send(firstCall, { event: 'stopped', reason: 'crashed' });
		bridge.send(secondCall, { event: 'status', text: 'Page 1 of 2' });
		view.close();
		bridge.send(secondCall, { event: 'escape' });
		expect([first.onStopped, second.onEscape].map((heard) => heard.mock.calls.length)).toEqual([0, 0]);
		expect(second.onStatus).toHaveBeenCalledWith('Page 1 of 2');
	});

	it('is placed only while open and only when its rectangle changed, and closed once', () => {
		const view = setUp();
		view.place(RECT);
		view.close();
		view.open(TARGET, RECT, events());
		view.place({ ...RECT });
		view.place({ ...RECT, width: 320 });
		view.close();
		view.close();
		view.place(RECT);
		expect(bridge.calls.map(({ cmd, args }) => [cmd, args])).toEqual([
			['plugin:preview|open', expect.objectContaining(RECT)],
			['plugin:preview|place', { ...RECT, width: 320 }],
			['plugin:preview|close', {}]
		]);
	});

	it('reports a view the shell would not open as stopped, unless another opening came since', async () => {
		const view = setUp();
		const refusal = 'plugin:preview|open not allowed';
		const [replaced, current] = [events(), events()];
		const pending: ((error: unknown) => void)[] = [];
		bridge.answer('plugin:preview|open', () => new Promise((_resolve, reject) => pending.push(reject)));
		view.open(TARGET, RECT, replaced);
		view.open(TARGET, RECT, current);
		for (const reject of pending) reject(refusal);
		await vi.waitFor(() => expect(current.onStopped).toHaveBeenCalledWith('Failed to load preview'));
		expect(replaced.onStopped).not.toHaveBeenCalled();
	});
});
