// The program's processes as the system sees them: the program itself and the web content
// processes it starts, found among this test process's descendants, with their memory.
import { readdirSync, readFileSync, readlinkSync } from 'node:fs';

/** The name and parent of the process `pid`, from /proc/PID/stat; throws once it is gone. */
function processEntry(pid) {
	const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
	const close = stat.lastIndexOf(')');
	return { name: stat.slice(stat.indexOf('(') + 1, close), parent: Number(stat.slice(close + 2).split(' ')[1]) };
}

/** The name of the process `pid` (15 characters at most); throws once it is gone. */
export function processName(pid) {
	return processEntry(pid).name;
}

/** Every process below `root` (this one by default): pid → { name, parent }. */
export function descendants(root = process.pid) {
	const all = new Map();
	for (const entry of readdirSync('/proc')) {
		if (!/^\d+$/.test(entry)) continue;
		try {
			all.set(Number(entry), processEntry(entry));
		} catch {
			// gone meanwhile
		}
	}
	const isBelow = (pid) => {
		for (let p = pid; p > 1; p = all.get(p)?.parent ?? 0) if (p === root) return true;
		return false;
	};
	return new Map([...all].filter(([pid]) => pid !== root && isBelow(pid)));
}

/** Resident memory now and at its peak, in MiB, from /proc/PID/status; null once it is gone. */
export function memoryOf(pid) {
	try {
		const status = readFileSync(`/proc/${pid}/status`, 'utf8');
		const kib = (field) => Number(new RegExp(`${field}:\\s+(\\d+)`).exec(status)?.[1] ?? 0);
		return { rssMiB: kib('VmRSS') / 1024, peakMiB: kib('VmHWM') / 1024 };
	} catch {
		return null;
	}
}

/** Processor time (user and system) used so far by the process or thread whose stat file is `path`, in seconds. */
function cpuSecondsIn(path) {
	const stat = readFileSync(path, 'utf8');
	const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
	// utime and stime, the 14th and 15th fields, in clock ticks (100 a second on Linux).
	return (Number(fields[11]) + Number(fields[12])) / 100;
}

/** Processor time (user and system, all threads) the process has used, in seconds. */
export function cpuSecondsOf(pid) {
	return cpuSecondsIn(`/proc/${pid}/stat`);
}

/**
 * Processor time the process's main thread has used, in seconds: a web process whose main
 * thread is busy runs no script the driver sends it until that work is done.
 */
export function mainThreadCpuSecondsOf(pid) {
	return cpuSecondsIn(`/proc/${pid}/task/${pid}/stat`);
}

/** How many of the process's open descriptors lead to `path`. */
export function descriptorsOf(pid, path) {
	let count = 0;
	for (const fd of readdirSync(`/proc/${pid}/fd`)) {
		try {
			if (readlinkSync(`/proc/${pid}/fd/${fd}`) === path) count += 1;
		} catch {
			// closed meanwhile
		}
	}
	return count;
}

/**
 * The pids of this test's processes whose name starts with `prefix` (Linux keeps 15
 * characters of a name: the test executable is "kelvo-search-au", a web content process
 * "WebKitWebProces").
 */
export function ownProcesses(prefix) {
	return [...descendants()].filter(([, p]) => p.name.startsWith(prefix)).map(([pid]) => pid);
}

/** The resident memory of this test's web content processes together, in MiB. */
export function webProcessesMiB() {
	return ownProcesses('WebKitWebProces').reduce((sum, pid) => sum + (memoryOf(pid)?.rssMiB ?? 0), 0);
}

/** When the process started, in clock ticks since the machine booted. */
function startOf(pid) {
	const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
	return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[19]);
}

/** The program's running web content processes, the oldest (the page's) first. */
function webProcesses() {
	return ownProcesses('WebKitWebProces')
		.filter((pid) => isRunning(pid))
		.sort((a, b) => startOf(a) - startOf(b));
}

/**
 * The page's web content process: the program's oldest, since a file preview's view, and the one
 * started ahead for the next preview, each have one of their own, started later. Throws when
 * there is none.
 */
export function webProcessPid() {
	const pids = webProcesses();
	if (pids.length < 1) throw new Error('the program has no web process');
	return pids[0];
}

/**
 * While a file preview is open, its web content process: the youngest (the view started ahead
 * for it has become its own, or it was started afresh after any other); null when the page's
 * process is the only one.
 */
export function previewProcessPid() {
	const pids = webProcesses();
	return pids.length > 1 ? pids.at(-1) : null;
}

/** The pid of the running program (the test executable); throws when there is not exactly one. */
export function programPid() {
	const pids = ownProcesses('kelvo-search');
	if (pids.length !== 1) throw new Error(`expected one running program, found ${pids.length}`);
	return pids[0];
}

/** The resident memory of the program `program` and every process below it together, in MiB. */
export function programTreeMiB(program = programPid()) {
	return [program, ...descendants(program).keys()].reduce((sum, pid) => sum + (memoryOf(pid)?.rssMiB ?? 0), 0);
}

/** Whether the process still runs: false once it has exited, reaped or not. */
export function isRunning(pid) {
	try {
		const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
		return stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
	} catch {
		return false;
	}
}

/** Waits until the process has ended; `what` names it should it still run after `timeout` ms. */
export function waitUntilEnded(browser, pid, what, timeout = 20_000) {
	return browser.waitUntil(async () => !isRunning(pid), { timeout, interval: 50, timeoutMsg: `${what} still runs` });
}

/**
 * Waits until the process has been idle for a whole second (used under a tenth of a second of
 * processor time in it) while `busy()` is false; polls its own figures, so it ends as soon as
 * they show it. Throws after `timeout` ms.
 */
export async function waitUntilIdle(browser, pid, { busy = () => false, timeout = 20_000, what = 'the process' } = {}) {
	let quiet = null; // when, and at what processor time, the quiet stretch began
	await browser.waitUntil(
		async () => {
			const now = performance.now();
			const cpu = cpuSecondsOf(pid);
			if (busy()) {
				quiet = null;
				return false;
			}
			quiet ??= { at: now, cpu };
			if (cpu - quiet.cpu >= 0.1) quiet = { at: now, cpu };
			return now - quiet.at >= 1000;
		},
		{ timeout, interval: 100, timeoutMsg: `after ${timeout / 1000} s ${what} is still busy` }
	);
}
