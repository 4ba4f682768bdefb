import { sveltekit } from '@sveltejs/kit/vite';
import tailwindcss from '@tailwindcss/vite';
import { svelteTesting } from '@testing-library/svelte/vite';
import { defineConfig } from 'vitest/config';

export default defineConfig({
	plugins: [tailwindcss(), sveltekit(), svelteTesting()],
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
