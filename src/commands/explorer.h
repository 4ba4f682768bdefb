#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "commands/arg_reader.h"
#include "commands/call.h"
#include "platform/process_launch.h"

namespace kelvo::commands {

// Starts the file manager. Tests put a recorder in its place, so nothing opens on screen.
class Launcher {
  public:
    virtual ~Launcher() = default;
    // Starts the first alternative that can start; each later one stands in when the one
    // before it exits unsuccessfully. Fails with the reason none could start.
    virtual std::expected<void, std::string> launch(
        std::vector<platform::CommandLine> alternatives) = 0;
};

class SystemLauncher final : public Launcher {
  public:
    std::expected<void, std::string> launch(
        std::vector<platform::CommandLine> alternatives) override {
        return platform::launch_detached(std::move(alternatives));
    }
};

// "file://" and the absolute path with every byte outside the URI's unreserved set and "/"
// percent-encoded.
std::string file_uri(std::string_view absolute_path);

// Shows a file selected in its folder, or opens a folder, in the desktop's file manager.
CommandResult open_in_explorer(std::string_view path, Launcher& launcher);

CommandResult open_in_explorer_command(const ArgReader& args);

}  // namespace kelvo::commands
