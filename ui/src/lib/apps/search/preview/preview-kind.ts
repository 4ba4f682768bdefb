export type PreviewKind = 'image' | 'text' | 'pdf' | 'audio' | 'video' | 'unsupported';

const KINDS_BY_EXTENSION: ReadonlyMap<string, PreviewKind> = new Map(
	(
		[
			['image', ['png', 'jpg', 'jpeg', 'gif', 'webp', 'bmp', 'svg']],
			[
				'text',
				[
					'txt', 'md', 'json', 'js', 'ts', 'tsx', 'jsx', 'css', 'html', 'xml', 'csv', 'log',
					'toml', 'yaml', 'yml', 'rs', 'py', 'java', 'c', 'cpp', 'h', 'hpp', 'pomrel'
				]
			],
			['pdf', ['pdf']],
			['audio', ['mp3', 'wav', 'ogg', 'm4a', 'flac']],
			['video', ['mp4', 'webm', 'ogv', 'mov', 'm4v']]
		] as const
	).flatMap(([kind, extensions]) => extensions.map((extension) => [extension, kind] as const))
);

/**
 * The text after the last "." of the whole path, in lower case; empty without one. A dot in a
 * folder name therefore counts too, and such a path simply names no known kind.
 */
export function fileExtensionOf(path: string): string {
	const dot = path.lastIndexOf('.');
	return dot < 0 ? '' : path.slice(dot + 1).toLowerCase();
}

export function previewKindOf(path: string): PreviewKind {
	return KINDS_BY_EXTENSION.get(fileExtensionOf(path)) ?? 'unsupported';
}
