// Left indents of tree rows. Written out in full so the style build finds every class.

import type { RowKind } from './search-state';

const MAX_INDENT_DEPTH = 12;

// 8 + 18 × depth pixels for folders, 20 + 18 × depth for files.
const DIR_INDENTS = [
	'pl-[8px]', 'pl-[26px]', 'pl-[44px]', 'pl-[62px]', 'pl-[80px]', 'pl-[98px]', 'pl-[116px]',
	'pl-[134px]', 'pl-[152px]', 'pl-[170px]', 'pl-[188px]', 'pl-[206px]', 'pl-[224px]'
] as const;
const FILE_INDENTS = [
	'pl-[20px]', 'pl-[38px]', 'pl-[56px]', 'pl-[74px]', 'pl-[92px]', 'pl-[110px]', 'pl-[128px]',
	'pl-[146px]', 'pl-[164px]', 'pl-[182px]', 'pl-[200px]', 'pl-[218px]', 'pl-[236px]'
] as const;

export function rowIndentClass(depth: number, kind: RowKind): string {
	const level = Number.isFinite(depth) ? Math.min(MAX_INDENT_DEPTH, Math.max(0, Math.trunc(depth))) : 0;
	return (kind === 'dir' ? DIR_INDENTS : FILE_INDENTS)[level];
}
