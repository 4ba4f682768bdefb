// Parts of the page that the first screen does not show are split into chunks of their own, so
// the window opens without loading them; each is fetched on first use or in idle time after
// the window is shown, whichever comes first.

export interface DeferredModule<T> {
	/** The loaded export, or null until the chunk has arrived. */
	readonly current: T | null;
	/** Starts the load once; every call shares the same promise. */
	load(): Promise<T>;
	/** Starts the load for a view about to be shown; a failure is logged, and the next use retries. */
	ensure(): void;
}

export function deferredModule<T>(importer: () => Promise<{ default: T }>): DeferredModule<T> {
	let current = $state.raw<T | null>(null);
	let pending: Promise<T> | null = null;
	const module: DeferredModule<T> = {
		get current() {
			return current;
		},
		ensure() {
			module.load().catch((error: unknown) => console.error('Loading a view failed:', error));
		},
		load() {
			pending ??= importer().then(
				(module) => (current = module.default),
				(error: unknown) => {
					// A failed fetch may succeed on the next use.
					pending = null;
					throw error;
				}
			);
			return pending;
		}
	};
	return module;
}

const preloads: DeferredModule<unknown>[] = [];

/** A deferred module that the idle preload fetches too. */
export function deferredView<T>(importer: () => Promise<{ default: T }>): DeferredModule<T> {
	const module = deferredModule(importer);
	preloads.push(module);
	return module;
}

/** Fetches every deferred view in the background, one at a time so input stays responsive. */
export async function preloadDeferredViews(): Promise<void> {
	for (const module of preloads) {
		await idle();
		await module.load().catch((error: unknown) => console.error('Preloading a view failed:', error));
	}
}

function idle(): Promise<void> {
	return new Promise((resolve) => {
		if (typeof requestIdleCallback === 'function') requestIdleCallback(() => resolve(), { timeout: 200 });
		else setTimeout(resolve, 0);
	});
}
