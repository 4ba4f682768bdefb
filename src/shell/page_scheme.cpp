#include "shell/page_scheme.h"

#include "app/content_type.h"
#include "shell/scheme_response.h"

namespace kelvo::shell {

namespace {

void serve_page_file(WebKitURISchemeRequest* request, gpointer data) {
    const auto& app = *static_cast<const ApplicationContext*>(data);
    const HeaderList headers{{"Content-Security-Policy", std::string(app.content_security_policy)}};
    const char* path = webkit_uri_scheme_request_get_path(request);
    const auto* asset = app.assets.find(page_path_for(path != nullptr ? path : ""));
    if (asset == nullptr) {
        finish_request(request, 404, "text/plain; charset=utf-8", std::string("Not found"),
                       headers);
        return;
    }
    auto bytes = app.assets.load(*asset);
    if (!bytes) {
        finish_request(request, 500, "text/plain; charset=utf-8", std::move(bytes.error()),
                       headers);
        return;
    }
    finish_request(request, 200, content_type_for_path(asset->path), std::move(*bytes), headers);
}

}  // namespace

bool is_under_origin(std::string_view uri, std::string_view origin) noexcept {
    return uri.starts_with(origin) && (uri.size() == origin.size() || uri[origin.size()] == '/');
}

void register_page_scheme(WebKitWebContext* context, const ApplicationContext& app) {
    webkit_web_context_register_uri_scheme(context, PAGE_SCHEME, serve_page_file,
                                           const_cast<ApplicationContext*>(&app), nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, PAGE_SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, PAGE_SCHEME);
}

void allow_media_from_local_files(WebKitWebContext* context, WebKitSettings* settings) {
    // A page of a local scheme may embed file URLs; any other page may not. Fetches and
    // requests of file URLs stay refused to every page (they are not in the HTTP family), and
    // the navigation guard keeps file URLs out of every frame.
    webkit_security_manager_register_uri_scheme_as_local(
        webkit_web_context_get_security_manager(context), PAGE_SCHEME);
    // A local page that may not reach other local URLs would be kept apart from its own origin
    // too (its module scripts and worker would be refused); this setting concerns only pages of
    // local schemes, and no file:// page is ever loaded.
    webkit_settings_set_allow_file_access_from_file_urls(settings, TRUE);
}

}  // namespace kelvo::shell
