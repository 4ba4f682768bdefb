// Functions run inside the program's page through WebDriver. They observe the page from outside
// its own code: an animation-frame loop, the progress worker's messages (through the Worker
// prototype, which the page's worker shares) and the document's changes.

/** Installs the probe; `matchMarker` is a text that every match's path holds. */
export function installProbe(matchMarker) {
	const t = {
		frames: [],
		firstMatchMessage: null,
		firstMatchBatch: null,
		firstResultsInStatus: null,
		firstMatchRow: null,
		completedMessage: null,
		completedBatch: null,
		endShown: null,
		batches: [],
		channelMessages: [],
		workerUsed: false
	};
	let running = true;
	const frame = () => {
		t.frames.push(performance.now());
		if (running) requestAnimationFrame(frame);
	};
	requestAnimationFrame(frame);

	const post = Worker.prototype.postMessage;
	Worker.prototype.postMessage = function (message, ...rest) {
		const now = performance.now();
		t.workerUsed = true;
		if (message?.type === 'progress' && message.payload?.entries?.length > 0) t.firstMatchMessage ??= now;
		if (message?.type === 'completed') t.completedMessage ??= now;
		if (message?.type === 'progress' || message?.type === 'completed') {
			t.channelMessages.push({ at: now, entries: message.payload?.entries?.length ?? 0 });
		}
		if (!this.__probeWrapped && typeof this.onmessage === 'function') {
			const inner = this.onmessage;
			this.onmessage = (event) => {
				const at = performance.now();
				if (event.data?.type === 'batched-progress') {
					if (event.data.payload.entries.length > 0) t.firstMatchBatch ??= at;
				}
				if (event.data?.type === 'completed') t.completedBatch ??= at;
				inner.call(this, event);
				// The handler's own time, then the time until the next frame (the render it caused).
				const batch = {
					type: event.data?.type,
					at,
					entries: event.data?.payload?.entries?.length ?? 0,
					handlerMs: performance.now() - at,
					untilTaskMs: null,
					untilFrameMs: null
				};
				t.batches.push(batch);
				// The page's updates run in microtasks right after the handler; the next task
				// starts once they are done.
				setTimeout(() => (batch.untilTaskMs = performance.now() - at), 0);
				requestAnimationFrame(() => (batch.untilFrameMs = performance.now() - at));
			};
			this.__probeWrapped = true;
		}
		return post.call(this, message, ...rest);
	};

	const observer = new MutationObserver(() => {
		const now = performance.now();
		const headline = document.querySelector('[aria-label="Search status"] p')?.textContent.trim() ?? '';
		if (t.firstResultsInStatus === null && /scanned .*, [1-9]\d* results?$/.test(headline)) {
			t.firstResultsInStatus = now;
		}
		if (t.firstMatchRow === null) {
			const rows = document.querySelectorAll('section[aria-label="Results"] button[title]');
			for (const row of rows) {
				if (row.getAttribute('title').includes(matchMarker)) {
					t.firstMatchRow = now;
					break;
				}
			}
		}
		if (t.completedMessage !== null && t.endShown === null && /^\d+ results?$/.test(headline)) {
			t.endShown = now;
			setTimeout(() => (running = false), 1000);
		}
	});
	observer.observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
	window.__pageProbe = { t, stop: () => ((running = false), observer.disconnect()) };
}

/** The probe's records once the run has ended (null while it has not). */
export function readProbe() {
	const probe = window.__pageProbe;
	// A second after the end, so late rows and frames are in.
	if (!probe || probe.t.endShown === null || performance.now() < probe.t.endShown + 1000) return null;
	probe.stop();
	return probe.t;
}
