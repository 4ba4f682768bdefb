import type { Component } from 'svelte';
import SearchApp from './search/SearchApp.svelte';

const APP_IDS = ['search', 'workspace'] as const;

export type AppId = (typeof APP_IDS)[number];

export interface AppEntry {
	id: AppId;
	label: string;
	description: string;
	available: boolean;
	component: Component;
}

export const appRegistry: readonly AppEntry[] = [
	{
		id: 'search',
		label: 'Search',
		description: 'File and folder discovery with filters',
		available: true,
		component: SearchApp
	}
];

export function isAppId(value: unknown): value is AppId {
	return typeof value === 'string' && (APP_IDS as readonly string[]).includes(value);
}

/** The entry for an id, or the first entry when the id names none. */
export function getAppEntry(id: unknown): AppEntry {
	return (isAppId(id) && appRegistry.find((entry) => entry.id === id)) || appRegistry[0];
}
