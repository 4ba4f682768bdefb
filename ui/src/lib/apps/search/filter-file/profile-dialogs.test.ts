import { afterEach, describe, expect, it, vi } from 'vitest';
import type { KelvoBridge } from '$lib/shell/bridge';
import { buildFilterRows } from '../form/filter-rows';
import { createDefaultSearchForm, type SearchForm } from '../form/search-form';
import { loadSearchProfile, saveSearchProfile, type SearchProfileContext } from './profile-dialogs';
import { serializeSearchProfile, toSavedFile } from './saved-file';

type Answers = Record<string, (args: Record<string, unknown>) => unknown>;

function installBridge(answers: Answers) {
	const invoke = vi.fn(async (cmd: string, args: Record<string, unknown> = {}) => {
		const answer = answers[cmd];
		if (!answer) return null;
		return answer(args);
	});
	window.__KELVO_BRIDGE__ = { platform: 'linux', invoke } as unknown as KelvoBridge;
	return invoke;
}

function controller(form: SearchForm = createDefaultSearchForm()) {
	const context = {
		form,
		status: '',
		getSearchFilters: () => buildFilterRows(context.form),
		setStatus: vi.fn((text: string) => {
			context.status = text;
		}),
		setSearchForm: vi.fn((next: SearchForm) => {
			context.form = next;
		}),
		clearSearchResults: vi.fn()
	};
	return context satisfies SearchProfileContext;
}

const callsOf = (invoke: ReturnType<typeof installBridge>, cmd: string) =>
	invoke.mock.calls.filter(([name]) => name === cmd).map(([, args]) => args);

const fileTypes = [{ name: 'Kelvo Search Filter', extensions: ['ksearch'] }];

afterEach(() => {
	delete window.__KELVO_BRIDGE__;
});

describe('saveSearchProfile', () => {
	it('writes the form to the chosen path exactly as the dialog gave it', async () => {
		const invoke = installBridge({ 'plugin:dialog|save': () => ' /tmp/my filter.ksearch' });
		const context = controller({ ...createDefaultSearchForm(), query: 'x' });
		await saveSearchProfile(context);
		expect(callsOf(invoke, 'plugin:dialog|save')).toEqual([
			{ title: 'Save Filter', defaultPath: 'kelvo-filter.ksearch', filters: fileTypes }
		]);
		expect(callsOf(invoke, 'save_filter_file')).toEqual([
			{
				path: ' /tmp/my filter.ksearch',
				content: serializeSearchProfile(toSavedFile(buildFilterRows(context.form)))
			}
		]);
		expect(context.status).toBe('Search profile saved:  /tmp/my filter.ksearch');
	});

	it.each([null, '  ', ['/a.ksearch']])('does nothing for the answer %j', async (answer) => {
		const invoke = installBridge({ 'plugin:dialog|save': () => answer });
		const context = controller();
		await saveSearchProfile(context);
		expect(callsOf(invoke, 'save_filter_file')).toEqual([]);
		expect(context.setStatus).not.toHaveBeenCalled();
	});

	it('reports a failed write in the status, the console and a native error message', async () => {
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		const invoke = installBridge({
			'plugin:dialog|save': () => '/root/x.ksearch',
			save_filter_file: () => Promise.reject('Failed to save filter file: Permission denied (os error 13)')
		});
		const context = controller();
		await saveSearchProfile(context);
		expect(context.status).toBe('Save filter failed');
		expect(error).toHaveBeenCalledWith(
			'Save filter failed:',
			'Failed to save filter file: Permission denied (os error 13)'
		);
		expect(callsOf(invoke, 'plugin:dialog|message')).toEqual([
			{ title: 'Save Filter', kind: 'error', message: 'Save filter failed' }
		]);
	});
});

describe('loadSearchProfile', () => {
	const saved = JSON.stringify({
		version: 1,
		filters: [{ type: 'drive', value: '/home' }, { type: 'subfolder', value: '/home/me' }, { type: 'name_contains', value: 'x' }]
	});

	it('replaces the form, clears the results and names the file', async () => {
		const invoke = installBridge({
			'plugin:dialog|open': () => '/tmp/f.ksearch',
			load_filter_file: () => saved
		});
		const context = controller();
		await loadSearchProfile(context);
		expect(callsOf(invoke, 'plugin:dialog|open')).toEqual([
			{ title: 'Load Filter', multiple: false, directory: false, filters: fileTypes }
		]);
		expect(callsOf(invoke, 'load_filter_file')).toEqual([{ path: '/tmp/f.ksearch' }]);
		expect(context.form).toMatchObject({ query: 'x', scopeMode: 'folder', scopeFolders: ['/home/me'] });
		expect(context.clearSearchResults).toHaveBeenCalledOnce();
		expect(context.status).toBe('Search profile loaded: /tmp/f.ksearch');
	});

	it.each([null, '', ['/a.ksearch', '/b.ksearch']])('does nothing for the answer %j', async (answer) => {
		const invoke = installBridge({ 'plugin:dialog|open': () => answer });
		const context = controller();
		await loadSearchProfile(context);
		expect(callsOf(invoke, 'load_filter_file')).toEqual([]);
		expect(context.setStatus).not.toHaveBeenCalled();
		expect(context.setSearchForm).not.toHaveBeenCalled();
	});

	it.each([
		['a failed read', () => Promise.reject('Failed to load filter file: No such file or directory (os error 2)')],
		['broken JSON', () => '{"version": 1, "filters": ['],
		['a format error', () => '{"version": 1, "filters": [{"type": "Hidden"}]}']
	])('keeps the form after %s and reports it', async (_name, load) => {
		const error = vi.spyOn(console, 'error').mockImplementation(() => {});
		const invoke = installBridge({ 'plugin:dialog|open': () => '/tmp/f.ksearch', load_filter_file: load });
		const context = controller();
		const before = context.form;
		await loadSearchProfile(context);
		expect(context.form).toBe(before);
		expect(context.clearSearchResults).not.toHaveBeenCalled();
		expect(context.status).toBe('Load filter failed');
		expect(error.mock.calls[0][0]).toBe('Load filter failed:');
		expect(callsOf(invoke, 'plugin:dialog|message')).toEqual([
			{ title: 'Load Filter', kind: 'error', message: 'Load filter failed' }
		]);
	});
});
