/*
 * Builds a WebKit scheme response with a status, content type and headers, and finishes the
 * request with it. The in-memory overload wraps its string in GBytes and a memory stream, then
 * passes that stream on to the stream overload. The stream overload takes over the caller's
 * reference through g_autoptr and drops it on return.
 */
#include "shell/scheme_response.h"

#include <libsoup/soup.h>

namespace kelvo::shell {

void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                    GInputStream* body, gint64 length, const HeaderList& headers) {
    g_autoptr(GInputStream) stream = body;  // the caller's reference, handed over
    g_autoptr(WebKitURISchemeResponse) response = webkit_uri_scheme_response_new(stream, length);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
    const std::string type(content_type);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : headers) {
        soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
    }
    // The headers replace the whole set, the content type included.
    soup_message_headers_replace(soup_headers, "Content-Type", type.c_str());
    // Content-Length always comes from `length`, so any header of that name in `headers` is
    // overwritten.
    soup_message_headers_set_content_length(soup_headers, length);
    webkit_uri_scheme_response_set_http_headers(response, soup_headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
}

void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type,
                    std::string body, const HeaderList& headers) {
    // The length is taken before the move below empties `body`.
    const auto length = static_cast<gint64>(body.size());
    // The string moves to the heap so its buffer outlives this call; the GBytes free function
    // deletes it when the last reference to the bytes goes.
    auto* owned = new std::string(std::move(body));
    g_autoptr(GBytes) bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); },
        owned);
    finish_request(request, status, content_type, g_memory_input_stream_new_from_bytes(bytes),
                   length, headers);
}

}  // namespace kelvo::shell
