// The files pdf.js reads while it draws, beside its code: the standard fonts a PDF may name
// without embedding them, the character maps of CJK text, the decoders of JPEG 2000 and JBIG2
// images and the colour management of ICC colours (their WebAssembly builds, and the plain
// JavaScript builds of the decoders, which the library falls back to should WebAssembly fail).
// Copied into the page build under PDFJS_RESOURCES, where the page points the library at them.
// The library's WebAssembly script engine (quickjs) is left out: no script of a document runs.
import { readdirSync, readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import type { Plugin } from 'vite';
import { PDFJS_RESOURCES } from './src/lib/apps/search/preview/pdf/pdfjs-resource-folder';

const FOLDERS: [folder: string, wanted: RegExp][] = [
	['standard_fonts', /\.(pfb|ttf)$/],
	['cmaps', /\.bcmap$/],
	['wasm', /^(openjpeg|jbig2|qcms_bg)\.wasm$|_nowasm_fallback\.js$/]
];

export function pdfjsResources(): Plugin {
	const root = fileURLToPath(new URL('./node_modules/pdfjs-dist/', import.meta.url));
	return {
		name: 'kelvo-pdfjs-resources',
		apply: 'build',
		// Only the page's own build carries them; the prerendering build has no use for them.
		applyToEnvironment: (environment) => environment.name === 'client',
		generateBundle() {
			for (const [folder, wanted] of FOLDERS) {
				for (const name of readdirSync(root + folder).filter((file) => wanted.test(file))) {
					this.emitFile({
						type: 'asset',
						fileName: `${PDFJS_RESOURCES}/${folder}/${name}`,
						source: readFileSync(`${root}${folder}/${name}`)
					});
				}
			}
		}
	};
}
