#include "app/file_span.h"

#include <algorithm>

#include "platform/read_file.h"

namespace kelvo {

std::expected<std::size_t, int> FileSpan::read(std::span<char> buffer) {
    const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), left_));
    if (wanted == 0) return 0;
    const auto got = platform::read_at(fd_.get(), next_, buffer.first(wanted));
    if (!got) return got;
    // A file that ended early has nothing more to give: the run ends with it.
    left_ = *got == 0 ? 0 : left_ - *got;
    next_ += *got;
    return got;
}

}  // namespace kelvo
