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
		setupFiles: ['src/lib/lazy/view-importers.ts'],
		restoreMocks: true,
		unstubGlobals: true
	}
});
