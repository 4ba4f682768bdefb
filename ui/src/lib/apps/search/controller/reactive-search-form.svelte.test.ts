import { flushSync } from 'svelte';
import { describe, expect, it } from 'vitest';
import { createDefaultSearchForm } from '../form/search-form';
import { createSearchState } from './create-search-state.svelte';

describe("the search state's form", () => {
	it('holds an assigned folder list as it is, and tells its readers of every change', () => {
		const state = createSearchState();
		const folders = ['/a', '/b'];
		state.searchForm = { ...createDefaultSearchForm(), query: 'x', scopeFolders: folders };
		// Not a proxy over each folder: a list of tens of thousands would be read folder by folder.
		expect(state.searchForm.scopeFolders).toBe(folders);

		let seen = '';
		const stop = $effect.root(() => {
			$effect(() => {
				seen = `${state.searchForm.query} ${state.searchForm.scopeFolders.join()}`;
			});
		});
		flushSync();
		expect(seen).toBe('x /a,/b');
		state.searchForm.query = 'y';
		flushSync();
		expect(seen).toBe('y /a,/b');
		state.searchForm.scopeFolders = ['/c'];
		flushSync();
		expect(seen).toBe('y /c');
		state.searchForm = createDefaultSearchForm();
		flushSync();
		expect(seen).toBe(' ');
		stop();
	});
});
