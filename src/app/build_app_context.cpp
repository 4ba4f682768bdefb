/*
 * Builds the application context on a pthread created with an 8 MiB stack and waits for it. The
 * job on the caller's stack carries the assets in and the context out, and the caller reads it
 * only after pthread_join returns.
 */
#include "app/build_app_context.h"

#include <pthread.h>

#include <optional>

#include "platform/os_error.h"

namespace kelvo {

namespace {

constexpr std::size_t CONTEXT_THREAD_STACK = 8 * 1024 * 1024;

struct ContextJob {
    EmbeddedAssets assets;
    std::optional<ApplicationContext> context;
};

void* context_thread_entry(void* arg) {
    // Linux thread names hold at most 15 characters.
    pthread_setname_np(pthread_self(), "app-context-gen");
    auto* job = static_cast<ContextJob*>(arg);
    job->context.emplace(context_thread_main(job->assets));
    return nullptr;
}

}  // namespace

std::expected<ApplicationContext, std::string> build_context_on_thread(EmbeddedAssets assets) {
    ContextJob job{assets, std::nullopt};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    int err = pthread_attr_setstacksize(&attr, CONTEXT_THREAD_STACK);
    pthread_t thread{};
    if (err == 0) err = pthread_create(&thread, &attr, context_thread_entry, &job);
    pthread_attr_destroy(&attr);
    if (err != 0) {
        return std::unexpected("unable to create thread with 8MiB stack: " +
                               platform::describe_os_error(err));
    }
    pthread_join(thread, nullptr);
    // The thread emplaces the context before returning, so after the join the optional holds a
    // value.
    return std::move(*job.context);
}

}  // namespace kelvo
