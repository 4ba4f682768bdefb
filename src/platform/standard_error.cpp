/*
 * Writes bytes whole to standard error or output with raw write calls. It loops over partial
 * writes and repeats calls interrupted by a signal.
 */
#include "platform/standard_error.h"

#include <unistd.h>

#include <cstddef>

#include "platform/unique_fd.h"

namespace kelvo::platform {
namespace {

bool write_whole(int fd, std::string_view bytes) noexcept {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n =
            retry_eintr([&] { return ::write(fd, bytes.data() + done, bytes.size() - done); });
        // A write of zero bytes counts as failure, because the loop would otherwise spin with no
        // progress.
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

void write_to_standard_error(std::string_view text) noexcept {
    write_whole(STDERR_FILENO, text);
}

bool write_to_standard_output(std::string_view bytes) noexcept {
    return write_whole(STDOUT_FILENO, bytes);
}

}  // namespace kelvo::platform
