#pragma once

#include "app/embedded_assets.h"

namespace kelvo::shell {

enum class RunMode { product, automation };

// The whole life of the program: sets up the shell, builds the application context on a
// thread of its own, opens the window hidden and maximized, runs the event loop and ends the
// process with its exit code. Never returns.
[[noreturn]] void run(const EmbeddedAssets& assets, RunMode mode);

}  // namespace kelvo::shell
