// The page is rendered only inside the program's window, from files generated at build time.
export const ssr = false;
export const prerender = true;
