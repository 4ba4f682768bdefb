#pragma once

#include <cstdint>
#include <limits>

namespace kelvo::platform {

// File attribute bits, in the form the matching rules are written against.
inline constexpr std::uint32_t FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr std::uint32_t FILE_ATTRIBUTE_HIDDEN = 0x2;
inline constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr std::uint32_t FILE_ATTRIBUTE_REPARSE_POINT = 0x400;

// Reparse tags; links and mount points both carry the name-surrogate bit.
inline constexpr std::uint32_t REPARSE_TAG_NAME_SURROGATE_BIT = 0x20000000;
inline constexpr std::uint32_t IO_REPARSE_TAG_MOUNT_POINT = 0xA0000003;
inline constexpr std::uint32_t IO_REPARSE_TAG_SYMLINK = 0xA000000C;

// 100 ns ticks from 1601-01-01 to 1970-01-01.
inline constexpr std::int64_t UNIX_EPOCH_TICKS = 116444736000000000;
inline constexpr std::int64_t TICKS_PER_SECOND = 10000000;

// One entry's metadata. Times are file-time ticks: 100 ns units since 1601-01-01 UTC.
struct Metadata {
    std::uint32_t attributes = 0;
    std::int64_t creation_time = 0;
    std::int64_t last_write_time = 0;
    std::uint64_t size = 0;
    std::uint32_t reparse_tag = 0;  // 0 unless FILE_ATTRIBUTE_REPARSE_POINT is set

    bool has(std::uint32_t attribute) const noexcept { return (attributes & attribute) != 0; }
    // A link, junction or mount point: never entered, never a folder.
    bool is_name_surrogate() const noexcept {
        return has(FILE_ATTRIBUTE_REPARSE_POINT) &&
               (reparse_tag & REPARSE_TAG_NAME_SURROGATE_BIT) != 0;
    }
    bool is_directory() const noexcept {
        return has(FILE_ATTRIBUTE_DIRECTORY) && !is_name_surrogate();
    }
};

constexpr std::int64_t ticks_from_unix(std::int64_t sec, std::uint32_t nsec) noexcept {
    return sec * TICKS_PER_SECOND + static_cast<std::int64_t>(nsec / 100) + UNIX_EPOCH_TICKS;
}

// Whole Unix seconds, truncated toward zero (so half a second before 1970 is 0).
constexpr std::int64_t unix_seconds_from_ticks(std::int64_t ticks) noexcept {
    // Widened only for tick counts near the 64-bit minimum, which would overflow: a wide
    // division costs as much as the rest of an entry's tests.
    if (ticks >= std::numeric_limits<std::int64_t>::min() + UNIX_EPOCH_TICKS) {
        return (ticks - UNIX_EPOCH_TICKS) / TICKS_PER_SECOND;
    }
    return static_cast<std::int64_t>((static_cast<__int128>(ticks) - UNIX_EPOCH_TICKS) /
                                     TICKS_PER_SECOND);
}

}  // namespace kelvo::platform
