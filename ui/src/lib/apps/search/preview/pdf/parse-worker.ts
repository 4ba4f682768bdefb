// The PDF library's parsing worker, with every page's cost watched on its way to the page. The
// watch is installed first: the library's worker takes its messages as soon as it is loaded.
import './watch-page-costs';
import 'pdfjs-dist/build/pdf.worker.min.mjs';
