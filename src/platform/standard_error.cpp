#include "platform/standard_error.h"

#include <unistd.h>

#include <cstddef>

#include "platform/unique_fd.h"

namespace kelvo::platform {

void write_to_standard_error(std::string_view text) noexcept {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = retry_eintr(
            [&] { return ::write(STDERR_FILENO, text.data() + done, text.size() - done); });
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace kelvo::platform
