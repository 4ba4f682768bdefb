import { expect, it } from 'vitest';
import { placeMenu } from './menu-placement';

const menu = { width: 160, height: 80 };
const window = { width: 800, height: 600 };

it.each([
	{ name: 'at the pointer when it fits', x: 100, y: 50, menu, window, at: { left: 100, top: 50 } },
	{ name: 'near the bottom-right corner, 8 px inside', x: 790, y: 595, menu, window, at: { left: 632, top: 512 } },
	{ name: 'before the top-left margin', x: 2, y: -5, menu, window, at: { left: 8, top: 8 } },
	{
		name: 'in a window smaller than the menu, at the top-left margin',
		x: 90,
		y: 40,
		menu,
		window: { width: 100, height: 50 },
		at: { left: 8, top: 8 }
	},
	{ name: 'not rendered (size 0)', x: 799, y: 10, menu: { width: 0, height: 0 }, window, at: { left: 792, top: 10 } }
])('$name', ({ x, y, menu, window, at }) => {
	expect(placeMenu(x, y, menu, window)).toEqual(at);
});
