/*
 * Builds the texts that describe a JSON value in the reader's error messages. describe_json_value
 * names the value's kind and, for scalars, shows the value itself. Floats go through
 * format_float_plain, and strings through quote_debug, which walks the text one code point at a
 * time with next_code_point. The three error builders put such a description, a length or a field
 * name into fixed sentences.
 */
#include "json/json_value_description.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace kelvo::json {
namespace {

// Decodes one code point of valid UTF-8 starting at text[i] and advances i past it.
char32_t next_code_point(std::string_view text, std::size_t& i) noexcept {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        i += 1;
        return lead;
    }
    // The lead byte gives the sequence length: below 0xE0 two bytes, below 0xF0 three, else four.
    // 0x7F >> length keeps the lead's payload bits; for C3 A9 that is C3 & 0x1F = 3, then 3 << 6 |
    // 0x29 = 0xE9.
    const std::size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
        cp = cp << 6 | (byte(i + k) & 0x3F);
    i += length;
    return cp;
}

constexpr bool is_control(char32_t cp) noexcept {
    // C0 controls, DEL and the C1 range 0x80 to 0x9F; C1 characters arrive as two-byte sequences,
    // which is why the test is on code points, not bytes.
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

}  // namespace

std::string format_float_plain(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

    // The shortest round-trip digits come from the scientific form; they are then laid out
    // without an exponent.
    char buf[64];
    const auto [end, ec] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    const std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    const std::size_t e_pos = sci.find('e');
    std::string_view mantissa = sci.substr(0, e_pos);
    // The text after the 'e' carries a sign and at least two digits, such as "+03" or "-05", which
    // atoi reads as 3 or -5.
    const int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());

    std::string out;
    if (mantissa.starts_with('-')) {
        out.push_back('-');
        mantissa.remove_prefix(1);
    }
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits.push_back(c);

    // Worked cases: 1.5 is "1.5e+00", digits "15", point 1, giving "1.5"; 0.001 is "1e-03", digits
    // "1", point -2, giving "0." then two zeros then "1".
    const long point = static_cast<long>(exponent) + 1;  // digits before the decimal point
    const long count = static_cast<long>(digits.size());
    if (point >= count) {
        out += digits;
        out.append(static_cast<std::size_t>(point - count), '0');
        out += ".0";
    } else if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out.push_back('.');
        out.append(digits, static_cast<std::size_t>(point));
    }
    return out;
}

std::string quote_debug(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        // start marks the code point's first byte, so an ordinary character is copied as its
        // original bytes instead of being encoded again.
        const std::size_t start = i;
        const char32_t cp = next_code_point(text, i);
        switch (cp) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                if (is_control(cp)) {
                    out += fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(cp));
                } else {
                    out.append(text.substr(start, i - start));
                }
        }
    }
    out.push_back('"');
    return out;
}

std::string describe_json_value(const nlohmann::json& value) {
    using Type = nlohmann::json::value_t;
    switch (value.type()) {
        case Type::null:
        case Type::discarded:
            return "null";
        case Type::boolean:
            return fmt::format("boolean `{}`", value.get<bool>());
        case Type::number_integer:
            return fmt::format("integer `{}`", value.get<std::int64_t>());
        case Type::number_unsigned:
            return fmt::format("integer `{}`", value.get<std::uint64_t>());
        case Type::number_float:
            return fmt::format("floating point `{}`", format_float_plain(value.get<double>()));
        case Type::string:
            return "string " + quote_debug(value.get_ref<const std::string&>());
        case Type::array:
        // Binary values are described as a sequence, the same as arrays.
        case Type::binary:
            return "sequence";
        case Type::object:
            return "map";
    }
    // Reached only for a type value outside the cases above, which then reads as null.
    return "null";
}

std::string invalid_type_error(const nlohmann::json& value, std::string_view expected) {
    return fmt::format("invalid type: {}, expected {}", describe_json_value(value), expected);
}

std::string invalid_length_error(std::size_t length, std::string_view expected) {
    return fmt::format("invalid length {}, expected {}", length, expected);
}

std::string missing_field_error(std::string_view field) {
    return fmt::format("missing field `{}`", field);
}

}  // namespace kelvo::json
