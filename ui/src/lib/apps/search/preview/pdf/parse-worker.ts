// The PDF library's parsing worker, with every page's cost watched on its way to the page. The
// watch is installed first: the library's worker takes its messages as soon as it is loaded. So
// are the decoder of the library's BMP files, which the library looks for as it loads, and the
// drawing of pictures too large for this web view to draw whole.
import './watch-page-costs';
import './bmp-decoder';
import './large-picture-drawing';
import 'pdfjs-dist/build/pdf.worker.min.mjs';
