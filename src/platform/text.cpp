#include "platform/text.h"

#include <cstdint>
#include <cstring>

namespace kelvo::platform {
namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when invalid. On failure `bad` is the
// length of the maximal prefix of a valid sequence (at least 1): that many bytes become one
// replacement character.
std::size_t valid_sequence(std::string_view s, std::size_t i, std::size_t& bad) noexcept {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    bad = 1;
    if (c < 0x80) return 1;
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        need = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size()) return 0;
        const unsigned char t = b(i + k);
        const unsigned char l = (k == 1) ? lo : 0x80, h = (k == 1) ? hi : 0xBF;
        if (t < l || t > h) return 0;
        bad = k + 1;
    }
    return need + 1;
}

// Whether any of the eight bytes at `p` lies outside ASCII: names and paths are mostly ASCII,
// which is then checked a word at a time.
bool word_has_high_bit(const char* p) noexcept {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return (w & 0x8080808080808080) != 0;
}

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// Decodes the code point that starts at s[i] (valid UTF-8 assumed), setting its length.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& len) noexcept {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) {
        len = 1;
        return c;
    }
    if (c < 0xE0) {
        len = 2;
        return char32_t(c & 0x1F) << 6 | (b(i + 1) & 0x3F);
    }
    if (c < 0xF0) {
        len = 3;
        return char32_t(c & 0x0F) << 12 | char32_t(b(i + 1) & 0x3F) << 6 | (b(i + 2) & 0x3F);
    }
    len = 4;
    return char32_t(c & 0x07) << 18 | char32_t(b(i + 1) & 0x3F) << 12 |
           char32_t(b(i + 2) & 0x3F) << 6 | (b(i + 3) & 0x3F);
}

constexpr bool is_white_space(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) noexcept {
    std::size_t i = 0, bad;
    while (i < bytes.size()) {
        if (i + 8 <= bytes.size() && !word_has_high_bit(bytes.data() + i)) {
            i += 8;
            continue;
        }
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = valid_sequence(bytes, i, bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

void append_lossy_utf8(std::string& out, std::string_view bytes) {
    std::size_t i = 0, run = 0, bad;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = valid_sequence(bytes, i, bad);
        if (n != 0) {
            i += n;
            continue;
        }
        out.append(bytes.substr(run, i - run));
        out.append(REPLACEMENT);
        i += bad;
        run = i;
    }
    out.append(bytes.substr(run));
}

std::string to_lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    append_lossy_utf8(out, bytes);
    return out;
}

std::string_view trim_white_space(std::string_view text) noexcept {
    // Leading: decode forward; invalid bytes are never white space and stop the trim.
    std::size_t begin = 0, bad, len;
    while (begin < text.size()) {
        if (valid_sequence(text, begin, bad) == 0) break;
        if (!is_white_space(decode_at(text, begin, len))) break;
        begin += len;
    }
    // Trailing: step back over continuation bytes to the start of the last character.
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = end - 1;
        while (start > begin && end - start < 4 &&
               (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80)
            --start;
        if (valid_sequence(text, start, bad) != end - start) break;
        if (!is_white_space(decode_at(text, start, len))) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

std::string_view trim_and_unquote(std::string_view text) noexcept {
    text = trim_white_space(text);
    while (!text.empty() && text.front() == '"') text.remove_prefix(1);
    while (!text.empty() && text.back() == '"') text.remove_suffix(1);
    return text;
}

void ascii_lower_in_place(std::string& text) noexcept {
    for (char& c : text) c = ascii_lower(c);
}

std::string ascii_lower(std::string_view text) {
    std::string out(text);
    ascii_lower_in_place(out);
    return out;
}

}  // namespace kelvo::platform
