import { render, screen } from '@testing-library/svelte';
import { afterEach, describe, expect, it } from 'vitest';
import AppPage from './AppPage.svelte';
import { setActiveApp } from './app-store.svelte';

afterEach(() => setActiveApp('search'));

describe('AppPage', () => {
	it.each(['search', 'workspace', 'no-such-app'])(
		'renders the search application when the active app is %s',
		(id) => {
			setActiveApp(id);
			render(AppPage);
			expect(screen.getAllByRole('region', { name: 'Search' })).toHaveLength(1);
		}
	);
});
