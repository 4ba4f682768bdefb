#pragma once

#include <expected>
#include <string>

#include "app/app_context.h"

namespace kelvo {

// Builds the application context on a thread of its own with an 8 MiB stack and waits for it.
// Fails, with the text of the fatal start-up fault, when the thread cannot be started.
std::expected<ApplicationContext, std::string> build_context_on_thread(EmbeddedAssets assets);

}  // namespace kelvo
