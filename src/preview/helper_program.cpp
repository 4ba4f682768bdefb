/*
 * Runs a helper program's steps in a fixed order: limits, preparation, confinement, then work.
 * Preparation comes before confinement so it can still read files outside the shut-in set, and the
 * work runs only once confinement has succeeded. Each failure goes to standard error after the
 * program's name. Only a refusal from the work picks its own exit code; every other failure ends
 * with HELPER_BROKEN.
 */
#include "preview/helper_program.h"

#include <fmt/format.h>

#include "platform/helper_confinement.h"
#include "platform/helper_process.h"
#include "platform/os_error.h"
#include "platform/standard_error.h"

namespace kelvo::preview {

int run_helper_program(const HelperProgram& program) {
    const auto complain = [&program](std::string_view why) {
        platform::write_to_standard_error(fmt::format("{}: {}\n", program.name, why));
    };
    if (auto limited = platform::limit_this_helper(program.limits); !limited) {
        complain(platform::describe_os_error(limited.error()));
        return platform::HELPER_BROKEN;
    }
    if (auto prepared = program.prepare(); !prepared) {
        complain(prepared.error());
        return platform::HELPER_BROKEN;
    }
    // The helper may open only these names: the system's files plus the program's own extras, such
    // as its input under /proc/self/fd.
    std::vector<std::string> readable(platform::system_files().begin(),
                                      platform::system_files().end());
    readable.insert(readable.end(), program.also_readable.begin(), program.also_readable.end());
    if (auto confined = platform::confine_this_helper(readable); !confined) {
        complain(fmt::format("cannot be shut in with its input: {}",
                             platform::describe_os_error(confined.error())));
        return platform::HELPER_BROKEN;
    }
    const HelperAnswer answer = program.work();
    if (!answer) {
        complain(answer.error().reason);
        return answer.error().exit_code;
    }
    // A failed write of the answer is reported by the exit code alone, with nothing on standard
    // error.
    return platform::write_to_standard_output(*answer) ? 0 : platform::HELPER_BROKEN;
}

}  // namespace kelvo::preview
