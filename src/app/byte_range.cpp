#include "app/byte_range.h"

#include <algorithm>
#include <charconv>

#include "platform/text.h"

namespace kelvo {

namespace {

std::optional<std::uint64_t> parse_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

RangeRequest parse_range_header(std::optional<std::string_view> header, std::uint64_t size,
                                std::uint64_t max_length) {
    if (!header) return WholeFile{};
    const auto value = platform::trim_white_space(*header);
    constexpr std::string_view UNIT = "bytes=";
    if (!value.starts_with(UNIT)) return WholeFile{};
    const auto ranges = platform::trim_white_space(value.substr(UNIT.size()));
    if (ranges.find(',') != std::string_view::npos) return WholeFile{};
    const auto dash = ranges.find('-');
    if (dash == std::string_view::npos) return WholeFile{};
    const auto first_text = platform::trim_white_space(ranges.substr(0, dash));
    const auto last_text = platform::trim_white_space(ranges.substr(dash + 1));

    ByteRange range;
    if (first_text.empty()) {
        const auto suffix = parse_number(last_text);
        if (!suffix) return WholeFile{};
        if (*suffix == 0 || size == 0) return UnsatisfiableRange{};
        range = {size - std::min(*suffix, size), size - 1};
    } else {
        const auto first = parse_number(first_text);
        if (!first) return WholeFile{};
        std::uint64_t last = size == 0 ? 0 : size - 1;
        if (!last_text.empty()) {
            const auto parsed = parse_number(last_text);
            if (!parsed || *parsed < *first) return WholeFile{};
            last = std::min(*parsed, last);
        }
        if (*first >= size) return UnsatisfiableRange{};
        range = {*first, last};
    }
    if (max_length > 0 && range.length() > max_length) range.last = range.first + max_length - 1;
    return range;
}

}  // namespace kelvo
