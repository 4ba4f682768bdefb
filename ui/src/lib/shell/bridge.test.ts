import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import {
	appWindow,
	createChannel,
	dialogs,
	invoke,
	platform,
	type BridgeChannel,
	type KelvoBridge
} from './bridge';

class FakeChannel implements BridgeChannel {
	static nextId = 1;
	readonly id = FakeChannel.nextId++;
	onmessage: (message: unknown) => void = () => {};
	toJSON() {
		return `__CHANNEL__:${this.id}`;
	}
}

function installBridge(overrides: Partial<KelvoBridge> = {}) {
	const bridge: KelvoBridge = {
		platform: 'linux',
		invoke: vi.fn(async () => null),
		Channel: FakeChannel,
		convertFileSrc: (path, protocol = 'asset') => `${protocol}://bridge/${path}`,
		...overrides
	};
	window.__KELVO_BRIDGE__ = bridge;
	return bridge;
}

afterEach(() => {
	delete window.__KELVO_BRIDGE__;
});

describe('invoke', () => {
	it('passes the command and its arguments and settles as the shell does', async () => {
		const bridge = installBridge({
			invoke: vi.fn(async (cmd: string) => {
				if (cmd === 'load_filter_file') throw 'Failed to load filter file: File too large (os error 27)';
				return ['/'];
			})
		});
		await expect(invoke('list_search_roots')).resolves.toEqual(['/']);
		expect(bridge.invoke).toHaveBeenCalledWith('list_search_roots', {});
		await expect(invoke('load_filter_file', { path: '/a' })).rejects.toBe(
			'Failed to load filter file: File too large (os error 27)'
		);
		expect(bridge.invoke).toHaveBeenLastCalledWith('load_filter_file', { path: '/a' });
	});

	it('rejects with a text, without throwing, outside the program window', async () => {
		const call = invoke('list_search_roots');
		await expect(call).rejects.toBe('The page is not running inside the Kelvo Search window');
	});
});

describe('shell operations', () => {
	let bridge: KelvoBridge;
	beforeEach(() => {
		bridge = installBridge();
	});

	it.each([
		['show', () => appWindow.show(), 'plugin:window|show', {}],
		['minimize', () => appWindow.minimize(), 'plugin:window|minimize', {}],
		['toggle maximize', () => appWindow.toggleMaximize(), 'plugin:window|toggle_maximize', {}],
		['close', () => appWindow.close(), 'plugin:window|close', {}],
		['start dragging', () => appWindow.startDragging(), 'plugin:window|start_dragging', {}],
		[
			'content protection',
			() => appWindow.setContentProtected(false),
			'plugin:window|set_content_protected',
			{ protected: false }
		],
		[
			'open dialog',
			() =>
				dialogs.open({
					multiple: true,
					directory: true,
					title: 'Pick',
					defaultPath: '/home'
				}),
			'plugin:dialog|open',
			{ multiple: true, directory: true, title: 'Pick', defaultPath: '/home' }
		],
		[
			'save dialog',
			() =>
				dialogs.save({
					title: 'Save Filter',
					defaultPath: 'kelvo-filter.ksearch',
					filters: [{ name: 'Kelvo Search Filter', extensions: ['ksearch'] }]
				}),
			'plugin:dialog|save',
			{
				title: 'Save Filter',
				defaultPath: 'kelvo-filter.ksearch',
				filters: [{ name: 'Kelvo Search Filter', extensions: ['ksearch'] }]
			}
		],
		['message dialog', () => dialogs.message('Done'), 'plugin:dialog|message', { message: 'Done' }],
		[
			'confirm dialog',
			() => dialogs.confirm('Sure?', { title: 'Kelvo' }),
			'plugin:dialog|confirm',
			{ message: 'Sure?', title: 'Kelvo' }
		]
	])('%s goes through its reserved command', async (_label, call, cmd, args) => {
		await call();
		expect(bridge.invoke).toHaveBeenCalledWith(cmd, args);
	});
});

describe('channels', () => {
	it('delivers messages to the handler and serializes as a channel reference', () => {
		installBridge();
		const received: unknown[] = [];
		const channel = createChannel((message) => received.push(message));
		channel.onmessage({ event: 'completed' });
		expect(received).toEqual([{ event: 'completed' }]);
		expect(JSON.stringify({ onEvent: channel })).toBe(
			`{"onEvent":"__CHANNEL__:${channel.id}"}`
		);
	});

	it('cannot be made outside the program window', () => {
		expect(() => createChannel(() => {})).toThrow(/not running inside/);
	});
});

describe('platform', () => {
	it.each([
		['linux', 'linux'],
		['windows', 'windows'],
		['macos', 'linux']
	] as const)('shell platform %s is taken as %s', (reported, expected) => {
		installBridge({ platform: reported });
		expect(platform()).toBe(expected);
	});
});
