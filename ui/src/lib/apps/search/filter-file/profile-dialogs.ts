// Saving the form to a filter file and loading one, through the native dialogs and the back end,
// which only stores and returns the text.

import { dialogs, invoke, type DialogFilter } from '$lib/shell/bridge';
import type { FilterRow, SearchForm } from '../form/search-form';
import { trimWhiteSpace } from '../form/text';
import { searchFormFromFilters } from './form-from-filters';
import { fromSavedFile, parseSavedFile, serializeSearchProfile, toSavedFile } from './saved-file';

/** The controller's hooks. */
export interface SearchProfileContext {
	getSearchFilters(): FilterRow[];
	setStatus(text: string): void;
	setSearchForm(form: SearchForm): void;
	clearSearchResults(): void;
}

const FILTER_FILE_TYPES: DialogFilter[] = [{ name: 'Kelvo Search Filter', extensions: ['ksearch'] }];

/** A dialog's answer when it names one path; a cancel (null), a list or blanks name none. */
function chosenPath(answer: unknown): string | null {
	return typeof answer === 'string' && trimWhiteSpace(answer) !== '' ? answer : null;
}

/**
 * The status line shows only while a search runs, so a failure is also shown in a native error
 * message that the user sees either way.
 */
function reportFailure(context: SearchProfileContext, status: string, title: string, error: unknown) {
	console.error(`${status}:`, error);
	context.setStatus(status);
	dialogs.message(status, { title, kind: 'error' }).catch((messageError: unknown) => {
		console.error('Error message failed:', messageError);
	});
}

export async function saveSearchProfile(context: SearchProfileContext): Promise<void> {
	try {
		const path = chosenPath(
			await dialogs.save({
				title: 'Save Filter',
				defaultPath: 'kelvo-filter.ksearch',
				filters: FILTER_FILE_TYPES
			})
		);
		if (path === null) return;
		const content = serializeSearchProfile(toSavedFile(context.getSearchFilters()));
		await invoke('save_filter_file', { path, content });
		context.setStatus(`Search profile saved: ${path}`);
	} catch (error) {
		reportFailure(context, 'Save filter failed', 'Save Filter', error);
	}
}

export async function loadSearchProfile(context: SearchProfileContext): Promise<void> {
	try {
		const path = chosenPath(
			await dialogs.open({
				title: 'Load Filter',
				multiple: false,
				directory: false,
				filters: FILTER_FILE_TYPES
			})
		);
		if (path === null) return;
		const text = await invoke<string>('load_filter_file', { path });
		const rows = fromSavedFile(parseSavedFile(text), 0);
		context.setSearchForm(searchFormFromFilters(rows));
		context.clearSearchResults();
		context.setStatus(`Search profile loaded: ${path}`);
	} catch (error) {
		reportFailure(context, 'Load filter failed', 'Load Filter', error);
	}
}
