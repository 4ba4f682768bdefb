/*
 * Configures the app builder, builds the application context, joins both into the application,
 * then runs the event loop and ends the process with _exit, skipping static destructors; any
 * failure along the way goes through fatal.
 */
#include "shell/run.h"

#include <unistd.h>

#include <cstdio>
#include <string_view>

#include "app/build_app_context.h"
#include "dispatcher.h"
#include "shell/application.h"

namespace kelvo::shell {

namespace {

// Writes the message to stderr, then flushes every stream, since _exit does not, and ends with
// status 1.
[[noreturn]] void fatal(std::string_view message) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    std::fflush(nullptr);
    _exit(1);
}

}  // namespace

void run(const EmbeddedAssets& assets, RunMode mode) {
    auto builder = AppBuilder::with_defaults();
    if (!builder) fatal(builder.error());
    builder->add_dialog_plugin();
    builder->set_command_handler(&invoke_handler);
    if (mode == RunMode::automation) builder->allow_automation();

    // A failed build ends the program with only its error text.
    auto context = build_context_on_thread(assets);
    if (!context) fatal(context.error());

    auto app = Application::build(std::move(*builder), std::move(*context));
    if (!app) fatal("error while running application: " + app.error());

    const int code = (*app)->run_event_loop();
    // Search threads may still run: no static destructors, no waiting for them.
    std::fflush(nullptr);
    _exit(code);
}

}  // namespace kelvo::shell
