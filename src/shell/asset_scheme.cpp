#include "shell/asset_scheme.h"

#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <variant>

#include "app/asset_file.h"
#include "shell/page_scheme.h"
#include "shell/scheme_response.h"
#include "shell/span_input_stream.h"

namespace kelvo::shell {

namespace {

// A request being answered. The web view gives no signal when it stops a request before its
// answer is begun (the page aborted the fetch, dropped the image, or went away): the cancellable
// it stops a request's reading with exists only once the answer is begun, and an answer begun
// for a stopped request is still read to its end, for nobody. What it does is drop its own
// reference to the request, so the job holds the request weakly, and a request gone by the time
// its answer is ready gets none.
struct AssetJob {
    explicit AssetJob(WebKitURISchemeRequest* request) { g_weak_ref_init(&this->request, request); }
    ~AssetJob() { g_weak_ref_clear(&request); }
    AssetJob(const AssetJob&) = delete;
    AssetJob& operator=(const AssetJob&) = delete;

    GWeakRef request;
    std::string url_path;
    std::optional<std::string> range_header;
    std::optional<std::string> origin_header;
    std::optional<std::string> query;
    AssetAnswer answer;
    // A view of the file is worked out by a helper that may run for seconds: it is ended as
    // soon as the request is dropped, which the main thread watches for (the request may be
    // looked at, and let go, on that thread only).
    std::atomic<bool> abandoned = false;
    guint watch = 0;
};

// The folder of the helper programs, beside the program's own executable.
const std::string& helper_folder() {
    static const std::string folder = own_program_folder();
    return folder;
}

gboolean watch_request(gpointer data) {
    auto& job = *static_cast<AssetJob*>(data);
    g_autoptr(WebKitURISchemeRequest) request =
        static_cast<WebKitURISchemeRequest*>(g_weak_ref_get(&job.request));
    if (request != nullptr) return G_SOURCE_CONTINUE;
    job.abandoned = true;
    job.watch = 0;
    return G_SOURCE_REMOVE;
}

// The query of the request's URI, if it has one.
std::optional<std::string> request_query(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* mark = uri != nullptr ? std::strchr(uri, '?') : nullptr;
    if (mark == nullptr) return std::nullopt;
    return std::string(mark + 1);
}

std::optional<std::string> request_header(WebKitURISchemeRequest* request, const char* name) {
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* value = headers != nullptr ? soup_message_headers_get_one(headers, name) : nullptr;
    if (value == nullptr) return std::nullopt;
    return value;
}

void read_in_thread(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto& job = *static_cast<AssetJob*>(data);
    job.answer = answer_asset_request(
        {.url_path = job.url_path,
         .range = job.range_header,
         .origin = job.origin_header,
         .query = job.query,
         .helpers = {helper_folder(), [&job] { return job.abandoned.load(); }}},
        PAGE_ORIGIN);
    g_task_return_boolean(task, TRUE);
}

void on_read(GObject*, GAsyncResult* result, gpointer) {
    auto& job = *static_cast<AssetJob*>(g_task_get_task_data(G_TASK(result)));
    if (job.watch != 0) g_source_remove(job.watch);
    job.watch = 0;
    g_autoptr(WebKitURISchemeRequest) request =
        static_cast<WebKitURISchemeRequest*>(g_weak_ref_get(&job.request));
    // Stopped meanwhile: the answer's file is closed with the job.
    if (request == nullptr) return;
    auto& answer = job.answer;
    if (auto* span = std::get_if<FileSpan>(&answer.body)) {
        const auto length = static_cast<gint64>(span->left());
        finish_request(request, answer.status, answer.content_type,
                       span_input_stream_new(std::move(*span)), length, answer.headers);
    } else {
        finish_request(request, answer.status, answer.content_type,
                       std::move(std::get<std::string>(answer.body)), answer.headers);
    }
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
    const auto& access = *static_cast<const AssetAccess*>(data);
    const char* path = webkit_uri_scheme_request_get_path(request);
    if (!access(webkit_uri_scheme_request_get_web_view(request), path != nullptr ? path : "")) {
        finish_request(request, 403, "text/plain; charset=utf-8", std::string("Forbidden"), {});
        return;
    }
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method != nullptr && std::string_view(method) == "OPTIONS") {
        auto answer = answer_asset_preflight(request_header(request, "Origin"), PAGE_ORIGIN);
        finish_request(request, answer.status, answer.content_type,
                       std::move(std::get<std::string>(answer.body)), answer.headers);
        return;
    }
    auto* job = new AssetJob(request);
    job->url_path = path != nullptr ? path : "";
    job->range_header = request_header(request, "Range");
    job->origin_header = request_header(request, "Origin");
    job->query = request_query(request);
    if (job->query) job->watch = g_timeout_add(50, watch_request, job);
    g_autoptr(GTask) task = g_task_new(nullptr, nullptr, on_read, nullptr);
    g_task_set_task_data(task, job, [](gpointer p) { delete static_cast<AssetJob*>(p); });
    g_task_run_in_thread(task, read_in_thread);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, AssetAccess access) {
    webkit_web_context_register_uri_scheme(
        context, ASSET_SCHEME, serve_asset, new AssetAccess(std::move(access)),
        [](gpointer data) { delete static_cast<AssetAccess*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, ASSET_SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, ASSET_SCHEME);
}

}  // namespace kelvo::shell
