// Calls made from inside the program's page, through its bridge, as the page's own code does.

/**
 * Calls a command from the page. Settles as { ok: true, value } or { ok: false, reason, type },
 * so a rejection's exact text and type reach the test. (A result with an `error` key would be
 * taken for a WebDriver error by the client.)
 */
export function invokeFromPage(browser, cmd, args = {}) {
	return browser.executeAsync(
		(cmd, args, done) => {
			window.__KELVO_BRIDGE__.invoke(cmd, args).then(
				(value) => done({ ok: true, value }),
				(error) => done({ ok: false, reason: String(error), type: typeof error })
			);
		},
		cmd,
		args
	);
}

/** Fetches a URL from the page; gives the status, some headers and the body as text. */
export function fetchFromPage(browser, url, headers = {}) {
	return browser.executeAsync(
		(url, headers, done) => {
			fetch(url, { headers })
				.then(async (response) =>
					done({
						status: response.status,
						contentType: response.headers.get('content-type'),
						contentRange: response.headers.get('content-range'),
						body: await response.text()
					})
				)
				.catch((error) => done({ failure: String(error) }));
		},
		url,
		headers
	);
}
