#pragma once

#include <string>
#include <string_view>

namespace kelvo::platform {

// The system's message for an error number, as "Message (os error N)".
std::string describe_os_error(int code);

// The description of a failed read of a text whose bytes are not valid UTF-8: a failure that
// has no error number of its own.
inline constexpr std::string_view NOT_UTF8_DESCRIPTION = "stream did not contain valid UTF-8";

}  // namespace kelvo::platform
