// A stand-in for the window shell's bridge in unit tests: every command call waits until the test
// answers it, unless an automatic answer is set for its name; channels are kept so the test can
// play the back end's messages into them.

import type { BridgeChannel, KelvoBridge } from '$lib/shell/bridge';

export interface PendingCall {
	cmd: string;
	args: Record<string, unknown>;
	resolve(value: unknown): void;
	reject(error: unknown): void;
}

class TestChannel implements BridgeChannel {
	static nextId = 1;
	readonly id = TestChannel.nextId++;
	onmessage: (message: unknown) => void = () => {};
	toJSON() {
		return `__CHANNEL__:${this.id}`;
	}
}

export interface TestBridge {
	/** Every call made, in order. */
	calls: { cmd: string; args: Record<string, unknown> }[];
	/** Calls not answered yet. */
	pending: PendingCall[];
	/** Answers every later call of `cmd` at once with what `answer` returns (or throws). */
	answer(cmd: string, answer: (args: Record<string, unknown>) => unknown): void;
	/** The oldest unanswered call of `cmd`, taken off the pending list. */
	take(cmd: string): PendingCall;
	callsOf(cmd: string): Record<string, unknown>[];
	/** Plays a back-end message into the channel passed to a call. */
	send(call: { args: Record<string, unknown> }, message: unknown): void;
	uninstall(): void;
}

export function installTestBridge(platform: 'linux' | 'windows' = 'linux'): TestBridge {
	const automatic = new Map<string, (args: Record<string, unknown>) => unknown>();
	const bridge: TestBridge = {
		calls: [],
		pending: [],
		answer(cmd, answer) {
			automatic.set(cmd, answer);
		},
		take(cmd) {
			const index = bridge.pending.findIndex((call) => call.cmd === cmd);
			if (index < 0) throw new Error(`no pending ${cmd} call`);
			return bridge.pending.splice(index, 1)[0];
		},
		callsOf(cmd) {
			return bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.args);
		},
		send(call, message) {
			(call.args.onEvent as TestChannel).onmessage(message);
		},
		uninstall() {
			delete window.__KELVO_BRIDGE__;
		}
	};
	const shell: KelvoBridge = {
		platform,
		invoke(cmd, args = {}) {
			const record = args as Record<string, unknown>;
			bridge.calls.push({ cmd, args: record });
			const auto = automatic.get(cmd);
			if (auto) {
				try {
					return Promise.resolve(auto(record));
				} catch (error) {
					return Promise.reject(error);
				}
			}
			return new Promise((resolve, reject) => bridge.pending.push({ cmd, args: record, resolve, reject }));
		},
		Channel: TestChannel,
		convertFileSrc: (path) => path
	};
	window.__KELVO_BRIDGE__ = shell;
	return bridge;
}
