// The PDF library's parsing worker, with every page's cost watched on its way to the page. The
// watch is installed first: the library's worker takes its messages as soon as it is loaded. So
// is the decoder of the library's BMP files, which the library looks for as it loads.
import './watch-page-costs';
import './bmp-decoder';
import 'pdfjs-dist/build/pdf.worker.min.mjs';
