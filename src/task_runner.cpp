/*
 * Starts command work on detached threads and turns a command's result into its answer. start_task
 * answers the call itself only when the starter fails; once a thread runs, the work must answer
 * through the responder.
 */
#include "task_runner.h"

#include <system_error>
#include <thread>

#include "platform/os_error.h"

namespace kelvo {

std::expected<void, std::string> start_detached_thread(Work work) {
    try {
        std::thread(std::move(work)).detach();
        return {};
    } catch (const std::system_error& e) {
        // std::thread's constructor throws system_error when no thread can be created, and its
        // error code becomes the reason text.
        return std::unexpected(platform::describe_os_error(e.code().value()));
    }
}

void respond(Responder& responder, CommandResult result) {
    if (result) {
        responder.resolve(std::move(*result));
    } else {
        responder.reject(std::move(result.error()));
    }
}

void start_task(std::string_view failure_prefix, std::shared_ptr<Responder> responder, Work work,
                const ThreadStarter& starter) {
    auto started = starter(std::move(work));
    if (!started) responder->reject(std::string(failure_prefix) + started.error());
}

}  // namespace kelvo
