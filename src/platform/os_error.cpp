#include "platform/os_error.h"

#include <fmt/format.h>
#include <string.h>

namespace kelvo::platform {

std::string describe_os_error(int code) {
    char buf[256];
    // GNU strerror_r returns a pointer that may or may not be into buf.
    const char* msg = ::strerror_r(code, buf, sizeof buf);
    return fmt::format("{} (os error {})", msg, code);
}

}  // namespace kelvo::platform
