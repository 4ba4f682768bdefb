/** The one record of which application the page shows; the window shell is its only writer. */
export const appStore = $state<{ activeApp: string }>({ activeApp: 'search' });

export function setActiveApp(id: string): void {
	appStore.activeApp = id;
}
