#include "app/file_span.h"

#include <algorithm>
#include <cerrno>

#include "platform/read_file.h"

namespace kelvo {

std::expected<std::size_t, int> FileSpan::read(std::span<char> buffer) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left_));
    if (wanted == 0) return 0;
    const auto got = platform::read_at(fd_.get(), next_, buffer.first(wanted));
    if (!got) return got;
    // The file ends before the run (it shrank since it was measured, or holds less than it
    // reports): the answer promised more than it can send, and a body cut short must not pass
    // for a whole one.
    if (*got == 0) return std::unexpected(EIO);
    left_ -= *got;
    next_ += *got;
    return got;
}

}  // namespace kelvo
