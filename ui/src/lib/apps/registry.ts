import type { Component } from 'svelte';
import { isAppId, type AppId } from './app-ids';
import SearchApp from './search/SearchApp.svelte';

export { isAppId, type AppId };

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

/** The entry for an id, or the first entry when the id names none. */
export function getAppEntry(id: unknown): AppEntry {
	return (isAppId(id) && appRegistry.find((entry) => entry.id === id)) || appRegistry[0];
}
