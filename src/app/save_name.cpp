/*
 * Appends a single-extension save filter's extension to a typed name unless the name already ends
 * with it, comparing ASCII letters without case.
 */
#include "app/save_name.h"

#include <algorithm>

#include "platform/text.h"

namespace kelvo {

namespace {

bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix) {
    if (suffix.size() > text.size()) return false;
    return std::equal(suffix.begin(), suffix.end(), text.end() - std::ptrdiff_t(suffix.size()),
                      [](char a, char b) {
                          return platform::ascii_lower(a) == platform::ascii_lower(b);
                      });
}

}  // namespace

std::string name_with_filter_extension(std::string_view name,
                                       std::span<const std::string> filter_extensions) {
    std::string result(name);
    if (filter_extensions.size() != 1) return result;
    const std::string_view extension = filter_extensions.front();
    if (extension.empty() || extension == "*") return result;
    // A trailing dot takes the bare extension: "notes." with filter "txt" becomes "notes.txt", not
    // "notes..txt".
    if (result.ends_with('.')) {
        result += extension;
        return result;
    }
    const std::string dotted = "." + std::string(extension);
    // "Photo.PNG" with filter "png" is kept as typed, while "photo" becomes "photo.png".
    if (!ends_with_ignoring_ascii_case(result, dotted)) result += dotted;
    return result;
}

}  // namespace kelvo
