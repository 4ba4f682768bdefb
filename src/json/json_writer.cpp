#include "json/json_writer.h"

#include <array>
#include <charconv>

#include "platform/text.h"

namespace kelvo::json {
namespace {

// Bytes that a JSON string may not hold as they are, and bytes outside ASCII, which must be
// checked as UTF-8. Most names and paths hold neither and are copied in one piece.
constexpr std::array<bool, 256> NEEDS_CARE = [] {
    std::array<bool, 256> care{};
    for (std::size_t c = 0; c < care.size(); ++c) care[c] = c < 0x20 || c >= 0x80;
    care['"'] = care['\\'] = true;
    return care;
}();

bool is_plain_ascii(std::string_view text) noexcept {
    for (const char c : text) {
        if (NEEDS_CARE[static_cast<unsigned char>(c)]) return false;
    }
    return true;
}

void append_escaped(std::string& out, std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\t':
                out.append("\\t");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\f':
                out.append("\\f");
                break;
            case '\r':
                out.append("\\r");
                break;
            default:
                out.append("\\u00");
                out.push_back(HEX[c >> 4]);
                out.push_back(HEX[c & 0xF]);
        }
    }
    out.append(text.substr(run));
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    if (is_plain_ascii(text)) {
        out.append(text);
    } else if (platform::is_valid_utf8(text)) {
        append_escaped(out, text);
    } else {
        append_escaped(out, platform::to_lossy_utf8(text));
    }
    out.push_back('"');
}

void append_json_string_array(std::string& out, std::span<const std::string> texts) {
    out.push_back('[');
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i != 0) out.push_back(',');
        append_json_string(out, texts[i]);
    }
    out.push_back(']');
}

void append_json_uint(std::string& out, std::uint64_t value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void append_json_int(std::string& out, std::int64_t value) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

}  // namespace kelvo::json
