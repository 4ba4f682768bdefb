#include "app/byte_range.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/text.h"

namespace kelvo {

namespace {

// A number of a range. One too large for 64 bits lies past the end of any file, so it is taken
// as the largest there is rather than refused.
std::optional<std::uint64_t> parse_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) return std::numeric_limits<std::uint64_t>::max();
    if (ec != std::errc{}) return std::nullopt;
    return value;
}

struct InvalidRange {};

// One range of the header ("a-b", "a-" or the suffix "-n") against a file of `size` bytes.
std::variant<InvalidRange, ByteRange, UnsatisfiableRange> parse_one_range(std::string_view spec,
                                                                          std::uint64_t size) {
    const auto dash = spec.find('-');
    if (dash == std::string_view::npos) return InvalidRange{};
    const auto first_text = platform::trim_white_space(spec.substr(0, dash));
    const auto last_text = platform::trim_white_space(spec.substr(dash + 1));

    if (first_text.empty()) {
        const auto suffix = parse_number(last_text);
        if (!suffix) return InvalidRange{};
        if (*suffix == 0 || size == 0) return UnsatisfiableRange{};
        return ByteRange{size - std::min(*suffix, size), size - 1};
    }
    const auto first = parse_number(first_text);
    if (!first) return InvalidRange{};
    std::uint64_t last = size == 0 ? 0 : size - 1;
    if (!last_text.empty()) {
        const auto parsed = parse_number(last_text);
        if (!parsed || *parsed < *first) return InvalidRange{};
        last = std::min(*parsed, last);
    }
    if (*first >= size) return UnsatisfiableRange{};
    return ByteRange{*first, last};
}

}  // namespace

RangeRequest parse_range_header(std::optional<std::string_view> header, std::uint64_t size,
                                std::uint64_t max_length) {
    if (!header) return WholeFile{};
    const auto value = platform::trim_white_space(*header);
    constexpr std::string_view UNIT = "bytes=";
    if (!value.starts_with(UNIT)) return WholeFile{};

    std::optional<ByteRange> chosen;
    bool any = false;
    std::string_view rest = value.substr(UNIT.size());
    for (;;) {
        const auto comma = rest.find(',');
        // A list may hold empty elements ("0-1, ,4-5"), which stand for nothing.
        const auto spec = platform::trim_white_space(rest.substr(0, comma));
        if (!spec.empty()) {
            const auto range = parse_one_range(spec, size);
            // One malformed range makes the whole header one to ignore.
            if (std::holds_alternative<InvalidRange>(range)) return WholeFile{};
            any = true;
            if (const auto* part = std::get_if<ByteRange>(&range); part != nullptr && !chosen) {
                chosen = *part;
            }
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (!any) return WholeFile{};
    if (!chosen) return UnsatisfiableRange{};
    if (max_length > 0 && chosen->length() > max_length)
        chosen->last = chosen->first + max_length - 1;
    return *chosen;
}

}  // namespace kelvo
