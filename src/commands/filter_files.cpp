/*
 * Saves and loads filter files by path, returning the JSON answer or an error text with the
 * system's description. Both trim and unquote the path and reject an empty one. Save refuses NUL
 * bytes and oversized content, creates missing parent folders, then writes atomically. Load reads
 * a bounded regular file, checks UTF-8 and returns it as a JSON string.
 */
#include "commands/filter_files.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "json/json_writer.h"
#include "platform/atomic_write.h"
#include "platform/os_error.h"
#include "platform/read_file.h"
#include "platform/text.h"

namespace kelvo::commands {
namespace {

constexpr std::string_view PATH_IS_EMPTY = "Path is empty";
constexpr std::string_view CREATE_FAILED = "Failed to create filter directory: ";
constexpr std::string_view SAVE_FAILED = "Failed to save filter file: ";
constexpr std::string_view LOAD_FAILED = "Failed to load filter file: ";

std::string failure(std::string_view prefix, int code) {
    return std::string(prefix) + platform::describe_os_error(code);
}

// Everything before the last component; empty for a bare name and for a file in "/".
std::string_view parent_part(std::string_view path) noexcept {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    // Trailing slashes are stripped first, so "/a/b/" gives "/a" like "/a/b", while "/a" and
    // "name" give empty.
    const auto slash = path.rfind('/');
    // A parent of "/" is also left empty. "a//b" gives "a" once the parent's trailing slashes are
    // cut.
    if (slash == std::string_view::npos || slash == 0) return {};
    std::string_view parent = path.substr(0, slash);
    while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
    return parent;
}

}  // namespace

CommandResult save_filter_file(std::string_view path, std::string_view content) {
    const std::string_view target = platform::trim_and_unquote(path);
    if (target.empty()) return std::unexpected(std::string(PATH_IS_EMPTY));
    // A path with a NUL byte fails as EINVAL before any folder is made.
    if (platform::has_nul(target)) return std::unexpected(failure(SAVE_FAILED, EINVAL));
    // What could not be loaded back is not saved: refused before any folder or file is made.
    if (content.size() > MAX_FILTER_FILE_SIZE) return std::unexpected(failure(SAVE_FAILED, EFBIG));

    if (const std::string_view parent = parent_part(target); !parent.empty()) {
        std::error_code error;
        // create_directories succeeds when the folders already exist; any other failure stops
        // before the file is written.
        std::filesystem::create_directories(std::filesystem::path(parent), error);
        if (error) return std::unexpected(failure(CREATE_FAILED, error.value()));
    }
    if (auto written = platform::write_file_atomically(target, content); !written) {
        return std::unexpected(failure(SAVE_FAILED, written.error()));
    }
    return "null";
}

CommandResult load_filter_file(std::string_view path) {
    const std::string_view source = platform::trim_and_unquote(path);
    if (source.empty()) return std::unexpected(std::string(PATH_IS_EMPTY));
    // This uses the same MAX_FILTER_FILE_SIZE as save, so whatever save accepted can be read back.
    auto text = platform::read_regular_file(source, MAX_FILTER_FILE_SIZE);
    if (!text) return std::unexpected(failure(LOAD_FAILED, text.error()));
    // Invalid UTF-8 has no errno, so its error uses a fixed description instead of failure.
    if (!platform::is_valid_utf8(*text))
        return std::unexpected(std::string(LOAD_FAILED) +
                               std::string(platform::NOT_UTF8_DESCRIPTION));
    std::string out;
    // The answer is the text escaped as a JSON string literal, matching CommandResult's JSON
    // success form.
    json::append_json_string(out, *text);
    return out;
}

CommandResult save_filter_file_command(const ArgReader& args) {
    auto path = args.text("path");
    if (!path) return std::unexpected(std::move(path.error()));
    auto content = args.text("content");
    if (!content) return std::unexpected(std::move(content.error()));
    return save_filter_file(*path, *content);
}

CommandResult load_filter_file_command(const ArgReader& args) {
    auto path = args.text("path");
    if (!path) return std::unexpected(std::move(path.error()));
    return load_filter_file(*path);
}

}  // namespace kelvo::commands
