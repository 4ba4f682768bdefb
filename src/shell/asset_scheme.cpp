#include "shell/asset_scheme.h"

#include <fcntl.h>
#include <gio/gunixinputstream.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "asset_path.h"
#include "byte_range.h"
#include "content_type.h"
#include "platform/os_error.h"
#include "platform/unique_fd.h"
#include "shell/scheme_response.h"

namespace kelvo::shell {

namespace {

// A range longer than this is answered in part; a media player asks again from where it ends.
constexpr std::uint64_t MAX_RANGE_LENGTH = 8 * 1024 * 1024;

struct AssetJob {
    std::string url_path;
    std::optional<std::string> range_header;

    int status = 500;
    std::string content_type = "text/plain; charset=utf-8";
    HeaderList headers;
    std::string body;               // for errors and ranges
    platform::UniqueFd whole_file;  // for a whole file, streamed as WebKit reads it
    gint64 length = 0;
};

HeaderList cors_headers() {
    return {{"Access-Control-Allow-Origin", "*"},
            {"Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Length"}};
}

void fail(AssetJob& job, int status, std::string text) {
    job.status = status;
    job.body = std::move(text);
}

int status_for_errno(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return 404;
        case EACCES:
        case EPERM:
            return 403;
        default:
            return 500;
    }
}

void read_asset(AssetJob& job) {
    job.headers = cors_headers();
    const auto path = asset_path_from_url_path(job.url_path);
    if (!path) return fail(job, 400, path.error());

    platform::UniqueFd fd(
        platform::retry_eintr([&] { return ::open(path->c_str(), O_RDONLY | O_CLOEXEC); }));
    if (!fd) return fail(job, status_for_errno(errno), platform::describe_os_error(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return fail(job, 500, platform::describe_os_error(errno));
    if (!S_ISREG(st.st_mode)) return fail(job, 404, "Not a file: " + *path);

    const auto size = static_cast<std::uint64_t>(st.st_size);
    job.headers.emplace_back("Accept-Ranges", "bytes");
    const auto range = parse_range_header(job.range_header, size, MAX_RANGE_LENGTH);
    if (std::holds_alternative<UnsatisfiableRange>(range)) {
        job.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return fail(job, 416, "Range not satisfiable");
    }
    job.content_type = content_type_for_path(*path);
    if (std::holds_alternative<WholeFile>(range)) {
        job.status = 200;
        job.length = static_cast<gint64>(size);
        job.whole_file = std::move(fd);
        return;
    }
    const auto& part = std::get<ByteRange>(range);
    job.body.resize(part.length());
    std::size_t done = 0;
    while (done < job.body.size()) {
        const auto n = platform::retry_eintr([&] {
            return ::pread(fd.get(), job.body.data() + done, job.body.size() - done,
                           static_cast<off_t>(part.first + done));
        });
        if (n < 0) return fail(job, 500, platform::describe_os_error(errno));
        if (n == 0) break;  // the file shrank meanwhile
        done += static_cast<std::size_t>(n);
    }
    job.body.resize(done);
    job.status = 206;
    job.headers.emplace_back("Content-Range", "bytes " + std::to_string(part.first) + "-" +
                                                  std::to_string(part.first + done - 1) + "/" +
                                                  std::to_string(size));
}

void read_in_thread(GTask* task, gpointer, gpointer data, GCancellable*) {
    read_asset(*static_cast<AssetJob*>(data));
    g_task_return_boolean(task, TRUE);
}

void on_read(GObject*, GAsyncResult* result, gpointer data) {
    auto* request = static_cast<WebKitURISchemeRequest*>(data);
    auto& job = *static_cast<AssetJob*>(g_task_get_task_data(G_TASK(result)));
    if (job.whole_file) {
        GInputStream* stream = g_unix_input_stream_new(job.whole_file.release(), TRUE);
        finish_request(request, job.status, job.content_type, stream, job.length, job.headers);
    } else {
        finish_request(request, job.status, job.content_type, std::move(job.body), job.headers);
    }
    g_object_unref(request);
}

void serve_asset(WebKitURISchemeRequest* request, gpointer) {
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method != nullptr && std::string_view(method) == "OPTIONS") {
        auto headers = cors_headers();
        headers.emplace_back("Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
        headers.emplace_back("Access-Control-Allow-Headers", "Range");
        finish_request(request, 204, "text/plain", std::string(), headers);
        return;
    }
    auto* job = new AssetJob;
    const char* path = webkit_uri_scheme_request_get_path(request);
    job->url_path = path != nullptr ? path : "";
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        if (const char* range = soup_message_headers_get_one(headers, "Range")) {
            job->range_header = range;
        }
    }
    GTask* task = g_task_new(nullptr, nullptr, on_read, g_object_ref(request));
    g_task_set_task_data(task, job, [](gpointer p) { delete static_cast<AssetJob*>(p); });
    g_task_run_in_thread(task, read_in_thread);
    g_object_unref(task);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
    webkit_web_context_register_uri_scheme(context, ASSET_SCHEME, serve_asset, nullptr, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, ASSET_SCHEME);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, ASSET_SCHEME);
}

}  // namespace kelvo::shell
