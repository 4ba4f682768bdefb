#pragma once

#include <string_view>

namespace kelvo::platform {

// Writes `text` whole to standard error, without the C library's buffering; it is dropped
// when the process has no standard error or the write fails.
void write_to_standard_error(std::string_view text) noexcept;

// Writes `bytes` whole to standard output, without the C library's buffering; whether all of
// them were written.
bool write_to_standard_output(std::string_view bytes) noexcept;

}  // namespace kelvo::platform
