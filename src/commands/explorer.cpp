#include "commands/explorer.h"

#include "platform/open_path.h"
#include "platform/path.h"
#include "platform/stat.h"
#include "platform/text.h"

namespace kelvo::commands {
namespace {

constexpr std::string_view REVEAL_FAILED = "Failed to reveal file in Explorer: ";
constexpr std::string_view OPEN_FAILED = "Failed to open folder in Explorer: ";
constexpr std::string_view NOT_FOUND = "Path does not exist: ";

// The resolved absolute path when the system can give one; otherwise the text as it is.
std::string canonical_or_same(const std::string& path) {
    if (path.empty() || platform::has_nul(path)) return path;
    return platform::canonical_path(path).value_or(path);
}

// A relative text that starts with "-" must not reach a program as an option.
std::string as_argument(std::string path) {
    return path.starts_with('/') ? path : "./" + path;
}

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

// Asks the desktop's file manager over the session bus to show the file selected; where no bus
// or file manager answers, opens the file's folder instead.
std::vector<platform::CommandLine> reveal_file_alternatives(const std::string& file) {
    std::vector<platform::CommandLine> alternatives;
    if (file.starts_with('/')) {
        // The URI holds no quote after encoding, so it is safe inside the GVariant list literal.
        const std::string items = "['" + file_uri(file) + "']";
        alternatives.push_back({"gdbus", "call", "--session", "--dest",
                                "org.freedesktop.FileManager1", "--object-path",
                                "/org/freedesktop/FileManager1", "--method",
                                "org.freedesktop.FileManager1.ShowItems", items, ""});
    }
    alternatives.push_back({"xdg-open", as_argument(platform::parent_folder(file))});
    return alternatives;
}

}  // namespace

std::string file_uri(std::string_view absolute_path) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char ch : absolute_path) {
        const auto c = static_cast<unsigned char>(ch);
        if (is_unreserved(c)) {
            uri.push_back(ch);
        } else {
            uri.push_back('%');
            uri.push_back(HEX[c >> 4]);
            uri.push_back(HEX[c & 0xF]);
        }
    }
    return uri;
}

CommandResult open_in_explorer(std::string_view path, Launcher& launcher) {
    if (platform::trim_white_space(path).empty()) return std::unexpected("Path is empty");
    const std::string target = canonical_or_same(std::string(platform::trim_and_unquote(path)));

    const auto metadata = platform::path_metadata(target, platform::FollowLinks::yes);
    if (metadata && !metadata->has(platform::FILE_ATTRIBUTE_DIRECTORY)) {
        auto started = launcher.launch(reveal_file_alternatives(target));
        if (!started) return std::unexpected(std::string(REVEAL_FAILED) + started.error());
        return "null";
    }
    if (!metadata) return std::unexpected(std::string(NOT_FOUND) + target);
    auto started = launcher.launch({{"xdg-open", as_argument(target)}});
    if (!started) return std::unexpected(std::string(OPEN_FAILED) + started.error());
    return "null";
}

CommandResult open_in_explorer_command(const ArgReader& args) {
    auto path = args.text("path");
    if (!path) return std::unexpected(std::move(path.error()));
    SystemLauncher launcher;
    return open_in_explorer(*path, launcher);
}

}  // namespace kelvo::commands
