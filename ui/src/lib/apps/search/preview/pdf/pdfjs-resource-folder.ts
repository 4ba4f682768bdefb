/** Where the page build keeps pdf.js's fonts, character maps and image decoders. */
export const PDFJS_RESOURCES = '_app/pdfjs';
