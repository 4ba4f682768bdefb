#pragma once

#include <memory>

namespace kelvo::preview {

// Releases what a C library handed out with that library's own function.
template <typename T, auto Release>
struct ReleaseWith {
    void operator()(T* p) const noexcept { Release(p); }
};

// Owns one object or reference of a C library (GLib, GStreamer, librsvg, cairo).
template <typename T, auto Release>
using Owned = std::unique_ptr<T, ReleaseWith<T, Release>>;

}  // namespace kelvo::preview
