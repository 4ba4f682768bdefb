/*
 * Makes the bridge key and compares a presented key with it. generate_bridge_key fills 16 bytes
 * through getrandom, retrying on EINTR and continuing after short reads, then encodes all of them
 * into 20 Z85 characters.
 */
#include "app/bridge_key.h"

#include <sys/random.h>

#include <array>
#include <cerrno>

#include "platform/os_error.h"

namespace kelvo {

namespace {

constexpr std::string_view Z85_ALPHABET =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

}  // namespace

std::string z85_encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    // The loop stops before any group shorter than four bytes, which is why callers must pass a
    // length that is a multiple of four.
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t value = (std::uint32_t{bytes[i]} << 24) |
                              (std::uint32_t{bytes[i + 1]} << 16) |
                              (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
        char group[5];
        // Digits are written from the right: each remainder mod 85 is the next character
        // leftwards, so the most significant digit comes first.
        for (int k = 4; k >= 0; --k) {
            group[k] = Z85_ALPHABET[value % 85];
            value /= 85;
        }
        out.append(group, 5);
    }
    return out;
}

std::expected<std::string, std::string> generate_bridge_key() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const auto n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::unexpected("failed to make the bridge key: " +
                                   platform::describe_os_error(errno));
        }
        filled += static_cast<std::size_t>(n);
    }
    return z85_encode(bytes);
}

bool keys_equal(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    // Each byte pair is folded into diff with no early exit, so only the length decides how long
    // the loop runs.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return diff == 0;
}

}  // namespace kelvo
