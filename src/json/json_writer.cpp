#include "json/json_writer.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Whether any byte of the word needs care, eight at a time: a byte at or above 0x80, below
// 0x20, or a quote or a backslash. Exact: a borrow only crosses from a byte that is flagged.
constexpr bool word_needs_care(std::uint64_t w) noexcept {
    constexpr std::uint64_t ONES = 0x0101010101010101, HIGHS = 0x8080808080808080;
    const auto has_zero = [](std::uint64_t v) { return (v - ONES) & ~v & HIGHS; };
    const std::uint64_t below_space = (w - ONES * 0x20) & ~w & HIGHS;
    const std::uint64_t quote = has_zero(w ^ (ONES * '"'));
    const std::uint64_t backslash = has_zero(w ^ (ONES * '\\'));
    return ((w & HIGHS) | below_space | quote | backslash) != 0;
}

#if defined(__SSE2__)
// The same for sixteen bytes. A byte at or above 0x80 is negative as a signed byte, so the
// one comparison with 0x20 finds those as well as the control characters.
bool block_needs_care(const char* p) noexcept {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i care = _mm_or_si128(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20)),
                                      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')),
                                                   _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
    return _mm_movemask_epi8(care) != 0;
}
#endif

bool word_at_needs_care(const char* p) noexcept {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return word_needs_care(w);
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

// Whole blocks, then one last block that ends where the text ends (overlapping the one before,
// which changes nothing for a yes-or-no answer); bytes one by one only in texts too short for
// a word.
bool is_plain_json_text(std::string_view text) noexcept {
    const char* p = text.data();
    const std::size_t n = text.size();
#if defined(__SSE2__)
    if (n >= 16) {
        for (std::size_t i = 0; i + 16 <= n; i += 16) {
            if (block_needs_care(p + i)) return false;
        }
        return !block_needs_care(p + n - 16);
    }
#endif
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            if (word_at_needs_care(p + i)) return false;
        }
        return !word_at_needs_care(p + n - 8);
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (NEEDS_CARE[static_cast<unsigned char>(p[i])]) return false;
    }
    return true;
}

void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    if (is_plain_json_text(text)) {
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
