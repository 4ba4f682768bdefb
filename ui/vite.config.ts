import { sveltekit } from '@sveltejs/kit/vite';
import tailwindcss from '@tailwindcss/vite';
import { svelteTesting } from '@testing-library/svelte/vite';
import { defineConfig } from 'vitest/config';
import { pdfjsResources } from './pdfjs-resources';

// SvelteKit's client entry files (the start and the app manifest) live under _app/immutable/entry/.
function isStartEntry(chunkFile: string): boolean {
	return chunkFile.includes('/entry/');
}

export default defineConfig({
	plugins: [tailwindcss(), sveltekit(), svelteTesting(), pdfjsResources()],
	// Module workers, as the PDF library's own are.
	worker: { format: 'es' },
	build: {
		modulePreload: {
			// Only the start (SvelteKit's entry loading the route's nodes) announces a chunk's
			// imports as <link rel="modulepreload">. A chunk the page loads later (a view, the
			// filter-file module) is fetched by the module loader alone: the web view keeps a
			// modulepreload that failed and answers every later import of that URL with the same
			// failure, without asking again, so a view whose load failed once could never load.
			// The module loader asks afresh on the next import. CSS files are not in `deps` and
			// are still linked.
			resolveDependencies: (_file, deps, { hostId }) => (isStartEntry(hostId) ? deps : [])
		}
	},
	test: {
		environment: 'jsdom',
		include: ['src/**/*.test.ts'],
		// Components load their deferred views through the importers the window shell provides.
		setupFiles: ['src/lib/lazy/view-importers.ts', 'src/test-setup.ts'],
		// Only for a test that hangs: on a busy machine one test can take seconds.
		testTimeout: 60_000,
		hookTimeout: 60_000,
		restoreMocks: true,
		unstubGlobals: true
	}
});
