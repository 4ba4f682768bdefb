// Prints two figures of the program's window shell (never asserted):
// - start-up: from starting the product executable to its window being visible on the display;
// - round trip: a trivial command (`cancel_search` with runId 0) called from the page.
// Run through scripts/bench-shell.sh, which builds the program and provides the display.
import { spawn } from 'node:child_process';
import { closeProgram, startDriver, WINDOW_TITLE } from '../lib/driver.mjs';
import { waitUntilNoWindow, watchWindowVisibility } from '../lib/x-window.mjs';

const STARTS = 6;
const ROUND_TRIPS = 2000;

const median = (values) => {
	const sorted = [...values].sort((a, b) => a - b);
	return sorted[Math.floor(sorted.length / 2)];
};
const fixed = (ms) => ms.toFixed(3);

async function timeOneStart(program) {
	const watch = watchWindowVisibility(WINDOW_TITLE);
	const startedAt = Date.now();
	const child = spawn(program, [], { stdio: 'ignore' });
	try {
		return (await watch.visibleAt) - startedAt;
	} finally {
		watch.stop();
		const exited = new Promise((resolve) => child.once('exit', resolve));
		child.kill('SIGTERM');
		await exited;
		await waitUntilNoWindow(WINDOW_TITLE);
	}
}

async function measureStartUp(program) {
	const times = [];
	for (let i = 0; i < STARTS; i++) times.push(await timeOneStart(program));
	const warm = times.slice(1);
	console.log(`start-up to visible window (ms): first ${times[0]}, warm runs ${warm.join(', ')}`);
	console.log(`start-up median of warm runs: ${median(warm)} ms (polling resolution a few ms)`);
}

async function measureRoundTrip() {
	const driver = await startDriver();
	const browser = await driver.open();
	try {
		const samples = await browser.executeAsync(async (count, done) => {
			const bridge = window.__KELVO_BRIDGE__;
			for (let i = 0; i < 100; i++) await bridge.invoke('cancel_search', { runId: 0 });
			const times = [];
			for (let i = 0; i < count; i++) {
				const start = performance.now();
				await bridge.invoke('cancel_search', { runId: 0 });
				times.push(performance.now() - start);
			}
			done(times);
		}, ROUND_TRIPS);
		const sorted = [...samples].sort((a, b) => a - b);
		const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
		console.log(
			`round trip of cancel_search from the page over ${samples.length} calls (ms): ` +
				`median ${fixed(median(samples))}, p90 ${fixed(at(0.9))}, p99 ${fixed(at(0.99))}, min ${fixed(sorted[0])}`
		);
	} finally {
		await closeProgram(browser);
		await driver.stop();
	}
}

const [product] = process.argv.slice(2);
if (!product) throw new Error('usage: shell-speed.mjs PRODUCT_EXECUTABLE (KELVO_E2E_PROGRAM names the test executable)');
await measureStartUp(product);
await measureRoundTrip();
