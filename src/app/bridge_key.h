#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace kelvo {

// Z85 (ZeroMQ RFC 32): every four bytes, read as one big-endian number, become five
// characters. The input length must be a multiple of four.
std::string z85_encode(std::span<const std::uint8_t> bytes);

// The key that guards the page's bridge: 16 bytes from the system's cryptographic random
// source, Z85-encoded (20 characters). Made afresh at every start and kept only in memory.
std::expected<std::string, std::string> generate_bridge_key();

// Compares in time that does not depend on where the texts first differ.
bool keys_equal(std::string_view a, std::string_view b) noexcept;

}  // namespace kelvo
