#pragma once

#include <glib-object.h>

#include <memory>

namespace kelvo::shell {

// Drops one reference with the type's own unref function.
template <typename T, auto Unref>
struct GlibUnref {
    void operator()(T* instance) const noexcept { Unref(instance); }
};

// A member that owns one reference: what g_autoptr is for a local.
template <typename T, auto Unref = &g_object_unref>
using GlibOwner = std::unique_ptr<T, GlibUnref<T, Unref>>;

}  // namespace kelvo::shell
