import { expect, it } from 'vitest';
import { fileExtensionOf, previewKindOf } from './preview-kind';

it.each([
	['C:/docs/archive.tar.gz', 'gz', 'unsupported'],
	['/home/me/README', '', 'unsupported'],
	['C:/pics/photo.JPG', 'jpg', 'image'],
	['/home/me/my.folder/README', 'folder/readme', 'unsupported'],
	['C:\\my.folder\\Makefile', 'folder\\makefile', 'unsupported'],
	['/notes/trailing.', '', 'unsupported'],
	['/src/main.RS', 'rs', 'text'],
	['/x/model.pomrel', 'pomrel', 'text'],
	['/x/page.html', 'html', 'text'],
	['/x/manual.pdf', 'pdf', 'pdf'],
	['/x/song.flac', 'flac', 'audio'],
	['/x/clip.m4v', 'm4v', 'video'],
	['/x/.bashrc', 'bashrc', 'unsupported']
])('%s: extension "%s", kind %s', (path, extension, kind) => {
	expect(fileExtensionOf(path)).toBe(extension);
	expect(previewKindOf(path)).toBe(kind);
});
