#include "search/filter_path.h"

#include "platform/text.h"
#include "search/filters.h"

namespace kelvo::search {

void normalize_filter_path_into(std::string_view text, std::string& out) {
    out.clear();
    // Trimming the raw bytes gives the same ends as trimming the repaired text: an invalid
    // byte is never white space, and neither is the replacement character.
    platform::append_lossy_utf8(out, platform::trim_white_space(text));
    for (char& c : out) c = c == '\\' ? '/' : platform::ascii_lower(c);
    while (out.size() > 1 && out.back() == '/') out.pop_back();
}

std::string normalize_filter_path(std::string_view text) {
    std::string out;
    normalize_filter_path_into(text, out);
    return out;
}

}  // namespace kelvo::search
