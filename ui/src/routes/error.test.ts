import { render, screen } from '@testing-library/svelte';
import { describe, expect, it, vi } from 'vitest';
import ErrorPage from './+error.svelte';

const state = vi.hoisted(() => ({ page: { status: 0, error: null as { message: string } | null } }));
vi.mock('$app/state', () => state);

describe('error page', () => {
	it.each([
		[404, { message: 'Not Found' }, 'Not Found'],
		[500, null, '']
	])('shows status %i and the message', (status, error, message) => {
		state.page.status = status;
		state.page.error = error;
		render(ErrorPage);
		expect(screen.getByRole('heading').textContent).toBe(String(status));
		expect(screen.getByRole('paragraph').textContent).toBe(message);
	});
});
