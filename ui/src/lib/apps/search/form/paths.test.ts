import { afterEach, describe, expect, it, vi } from 'vitest';
import {
	currentPathStyle,
	defaultExcludedFolders,
	displayPath,
	joinFolderName,
	mergePickedFolders,
	normalizeTreePath,
	pickSystemRoot,
	toBackendPath
} from './paths';

afterEach(() => {
	delete window.__KELVO_BRIDGE__;
});

describe('path style', () => {
	it('follows the platform the shell reports', () => {
		expect(currentPathStyle()).toBe('posix');
		window.__KELVO_BRIDGE__ = { platform: 'windows' } as never;
		expect(currentPathStyle()).toBe('windows');
		expect(displayPath('C:/Users')).toBe('C:\\Users');
	});
});

describe('joinFolderName and pickSystemRoot', () => {
	it.each([
		['windows', 'C:\\', 'Windows', 'C:\\Windows'],
		['windows', ' D:/// ', 'x', 'D:\\x'],
		['posix', '/', 'proc', '/proc'],
		['posix', ' /mnt/data// ', 'lost+found', '/mnt/data/lost+found'],
		['posix', '/mnt/a\\', 'b', '/mnt/a\\/b']
	] as const)('%s: %j + %j → %j', (style, root, name, expected) => {
		expect(joinFolderName(root, name, style)).toBe(expected);
	});

	it.each([
		['windows', ['D:\\', ' c:/ '], ' c:/ '],
		['windows', ['D:\\', 'C:'], 'C:'],
		['windows', ['E:\\', 'D:\\'], 'E:\\'],
		['windows', [], 'C:\\'],
		['posix', ['/home', '/'], '/'],
		['posix', ['/mnt/data', '/home'], '/mnt/data'],
		['posix', [], '/']
	] as const)('%s: the system root of %j is %j', (style, roots, expected) => {
		expect(pickSystemRoot(roots, style)).toBe(expected);
	});
});

describe('defaultExcludedFolders', () => {
	it('lists the root folders of every drive, then the system folders of the system drive', () => {
		expect(defaultExcludedFolders(['C:\\', 'D:\\', ' C:\\'], 'windows')).toEqual([
			'C:\\$Recycle.Bin',
			'C:\\System Volume Information',
			'D:\\$Recycle.Bin',
			'D:\\System Volume Information',
			'C:\\Windows',
			'C:\\Program Files',
			'C:\\Program Files (x86)',
			'C:\\ProgramData',
			'C:\\Recovery',
			'C:\\PerfLogs'
		]);
		expect(defaultExcludedFolders(['E:\\'], 'windows')).toEqual([
			'E:\\$Recycle.Bin',
			'E:\\System Volume Information',
			...['Windows', 'Program Files', 'Program Files (x86)', 'ProgramData', 'Recovery', 'PerfLogs'].map(
				(name) => `E:\\${name}`
			)
		]);
	});

	it('skips lost+found of every mount and the system trees under "/"', () => {
		const system = ['proc', 'sys', 'dev', 'run', 'boot', 'bin', 'sbin', 'lib', 'lib32', 'lib64', 'libx32', 'usr', 'etc', 'var', 'opt', 'snap'];
		expect(defaultExcludedFolders(['/home', '/', ''], 'posix')).toEqual([
			'/home/lost+found',
			'/lost+found',
			...system.map((name) => `/${name}`)
		]);
		expect(defaultExcludedFolders(['/mnt/usb'], 'posix')).toEqual([
			'/mnt/usb/lost+found',
			...system.map((name) => `/mnt/usb/${name}`)
		]);
	});

	it.each(['windows', 'posix'] as const)('%s: no roots give no folders', (style) => {
		expect(defaultExcludedFolders([' ', ''], style)).toEqual([]);
	});
});

describe('tree, display and back-end paths', () => {
	it.each([
		['windows', 'C:\\', 'C:', 'C:\\', 'C:\\'],
		['windows', 'C:/Users//me/', 'C:/Users/me', 'C:\\Users\\\\me\\', 'C:\\Users\\\\me\\'],
		['windows', 'c:/x', 'c:/x', 'c:\\x', 'c:\\x'],
		['posix', '/', '/', '/', '/'],
		['posix', '//home///me/', '/home/me', '//home///me/', '/home/me'],
		['posix', '/srv/a\\b\\', '/srv/a\\b\\', '/srv/a\\b\\', '/srv/a\\b\\'],
		['posix', 'home/me', '/home/me', 'home/me', '/home/me'],
		['posix', '/ spaced /', '/ spaced ', '/ spaced /', '/ spaced ']
	] as const)('%s: %j keys as %j, shows as %j, is sent as %j', (style, path, key, shown, sent) => {
		expect(normalizeTreePath(path, style)).toBe(key);
		expect(displayPath(path, style)).toBe(shown);
		expect(toBackendPath(path, style)).toBe(sent);
	});

	it.each([
		['windows', 'C:', 'C:\\'],
		['windows', 'C:/Users', 'C:\\Users'],
		['windows', '\\\\server\\share', '\\\\server\\share'],
		['posix', '/', '/'],
		['posix', '/home', '/home']
	] as const)('%s: the tree key %j reaches the back end as %j', (style, key, sent) => {
		expect(toBackendPath(key, style)).toBe(sent);
	});
});

describe('mergePickedFolders', () => {
	it('appends new folders once and skips a folder whose path holds a line break', () => {
		const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
		const merged = mergePickedFolders(['/home/me', '/srv'], [' /srv ', '/tmp/a\nb', '/tmp/c\rd', '/data\\x']);
		expect(merged).toEqual(['/home/me', '/srv', '/data\\x']);
		expect(warn).toHaveBeenCalledTimes(2);
		expect(warn.mock.calls[0].join(' ')).toContain('"/tmp/a\\nb"');
	});
});
