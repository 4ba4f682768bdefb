#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "commands/call.h"

namespace kelvo {

using Work = std::function<void()>;
// Starts `work` on a thread of its own and never waits for it; fails with the description of
// why no thread could be started.
using ThreadStarter = std::function<std::expected<void, std::string>(Work work)>;

std::expected<void, std::string> start_detached_thread(Work work);

// Answers the call with `result`: resolve with the JSON text, or reject with the error text.
void respond(Responder& responder, CommandResult result);

// Runs `work` as a task that answers through `responder` itself. When no thread can be
// started, the call is answered at once with `failure_prefix` and the reason, so a search
// command never leaves its caller waiting.
void start_task(std::string_view failure_prefix, std::shared_ptr<Responder> responder, Work work,
                const ThreadStarter& starter = start_detached_thread);

}  // namespace kelvo
