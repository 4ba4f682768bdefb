// Kept apart from the registry so that preference readers can check an id without importing
// every application's component.
const APP_IDS = ['search', 'workspace'] as const;

export type AppId = (typeof APP_IDS)[number];

export function isAppId(value: unknown): value is AppId {
	return typeof value === 'string' && (APP_IDS as readonly string[]).includes(value);
}
