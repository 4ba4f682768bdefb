/*
 * Answers the local-file protocol's preflight and read requests, and every answer, error or
 * success, carries CORS headers naming the page's origin. A read request first checks the origin,
 * then decodes the path and the requested view. It then opens the path as a regular file, with a
 * size cap for picture views. Any view other than raw bytes is handed to answer_asset_view. Raw
 * bytes are served whole or as one range, and the FileSpan takes ownership of the open descriptor
 * and streams it.
 */
#include "app/asset_file.h"

#include <cerrno>

#include "app/asset_path.h"
#include "app/byte_range.h"
#include "app/content_type.h"
#include "platform/entry_at.h"
#include "platform/os_error.h"
#include "platform/read_file.h"

namespace kelvo {

namespace {

constexpr std::string_view FOREIGN_ORIGIN = "Only the program's page may read local files";

// The content type comes from the path's name, not the file's contents.
AssetAnswer streamed(int status, std::string_view path, HeaderList headers, FileSpan span) {
    AssetAnswer answer;
    answer.status = status;
    answer.content_type = content_type_for_path(path);
    answer.headers = std::move(headers);
    answer.body = std::move(span);
    return answer;
}

// Not-found kinds of failure map to 404 and permission failures to 403. Any other errno, such as
// EIO, becomes 500.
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

// A request with no Origin header is allowed; one that has an origin must equal the page's origin
// exactly.
bool may_read_assets(std::optional<std::string_view> origin, std::string_view page_origin) {
    return !origin || *origin == page_origin;
}

HeaderList asset_cors_headers(std::string_view page_origin) {
    // Exposing these headers lets page script read the range details of a cross-origin answer.
    return {{"Access-Control-Allow-Origin", std::string(page_origin)},
            {"Access-Control-Expose-Headers", "Content-Range, Accept-Ranges, Content-Length"}};
}

}  // namespace

AssetAnswer answer_asset_preflight(std::optional<std::string_view> origin,
                                   std::string_view page_origin) {
    // Even the 403 keeps the CORS headers, so the page can read the refusal text.
    auto headers = asset_cors_headers(page_origin);
    if (!may_read_assets(origin, page_origin)) {
        return text_answer(std::move(headers), 403, std::string(FOREIGN_ORIGIN));
    }
    AssetAnswer answer;
    answer.status = 204;
    answer.headers = std::move(headers);
    answer.headers.emplace_back("Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
    answer.headers.emplace_back("Access-Control-Allow-Headers", "Range");
    return answer;
}

AssetAnswer answer_asset_request(const AssetRequest& request, std::string_view page_origin,
                                 std::uint64_t max_range_length) {
    auto headers = asset_cors_headers(page_origin);
    if (!may_read_assets(request.origin, page_origin)) {
        return text_answer(std::move(headers), 403, std::string(FOREIGN_ORIGIN));
    }
    const auto path = asset_path_from_url_path(request.url_path);
    if (!path) return text_answer(std::move(headers), 400, path.error());

    const auto view = asset_view_from_query(request.query);
    if (!view) return text_answer(std::move(headers), 400, "Unknown view of a file");
    // Only picture views are capped; an open refused with EFBIG becomes the 413 below.
    const std::uint64_t cap = *view == AssetView::picture ? MAX_PICTURE_DOCUMENT_SIZE : UINT64_MAX;
    auto fd = platform::open_regular_file(*path, cap);
    if (!fd) {
        const int err = fd.error();
        // A folder, a FIFO, a socket or a device is not a file the page can be given.
        if (err == EISDIR || err == EINVAL) {
            return text_answer(std::move(headers), 404, "Not a file: " + *path);
        }
        if (err == EFBIG) return text_answer(std::move(headers), 413, "File too large to preview");
        return text_answer(std::move(headers), status_for_errno(err),
                           platform::describe_os_error(err));
    }
    // Derived views take the descriptor and skip measuring and range handling.
    if (*view != AssetView::bytes) {
        return answer_asset_view(*view, std::move(*fd), request.helpers, std::move(headers));
    }
    const auto status = platform::status_of(fd->get());
    if (!status) {
        return text_answer(std::move(headers), 500, platform::describe_os_error(status.error()));
    }

    const std::uint64_t size = status->size;
    headers.emplace_back("Accept-Ranges", "bytes");
    // Three outcomes: an unsatisfiable range, a ByteRange, or no usable range, in which case the
    // whole file is served.
    const auto range = parse_range_header(request.range, size, max_range_length);
    if (std::holds_alternative<UnsatisfiableRange>(range)) {
        headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return text_answer(std::move(headers), 416, "Range not satisfiable");
    }
    const auto* part = std::get_if<ByteRange>(&range);
    if (part == nullptr) {
        // Even though the whole-file answer is streamed, it is refused above MAX_READ_FILE_SIZE.
        if (size > platform::MAX_READ_FILE_SIZE) {
            return text_answer(std::move(headers), 413, "File too large to send whole");
        }
        return streamed(200, *path, std::move(headers), FileSpan(std::move(*fd), 0, size));
    }
    // A file that ends before the range begins (it shrank since it was measured, or it reports
    // more than it holds) has nothing of the range: known before the answer is begun.
    char first_byte = 0;
    // One byte read at the range's start: a result of zero bytes means end of file comes before
    // the range.
    const auto read = platform::read_at(fd->get(), part->first, {&first_byte, 1});
    if (!read)
        return text_answer(std::move(headers), 500, platform::describe_os_error(read.error()));
    if (*read == 0) {
        headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return text_answer(std::move(headers), 416, "Range not satisfiable");
    }
    // For example, "bytes 0-99/5000", with the body covering part->length() bytes from
    // part->first.
    headers.emplace_back("Content-Range", "bytes " + std::to_string(part->first) + "-" +
                                              std::to_string(part->last) + "/" +
                                              std::to_string(size));
    return streamed(206, *path, std::move(headers),
                    FileSpan(std::move(*fd), part->first, part->length()));
}

}  // namespace kelvo
