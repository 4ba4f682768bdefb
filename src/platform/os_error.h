#pragma once

#include <string>

namespace kelvo::platform {

// The system's message for an error number, as "Message (os error N)".
std::string describe_os_error(int code);

}  // namespace kelvo::platform
