#include "preview/helper_program.h"

#include <fmt/format.h>

#include "platform/helper_process.h"
#include "platform/os_error.h"
#include "platform/standard_error.h"

namespace kelvo::preview {

int run_helper_program(std::string_view name, const platform::HelperLimits& limits,
                       const std::function<HelperAnswer()>& work) {
    const auto complain = [name](std::string_view why) {
        platform::write_to_standard_error(fmt::format("{}: {}\n", name, why));
    };
    if (auto limited = platform::limit_this_helper(limits); !limited) {
        complain(platform::describe_os_error(limited.error()));
        return platform::HELPER_BROKEN;
    }
    const HelperAnswer answer = work();
    if (!answer) {
        complain(answer.error().reason);
        return answer.error().exit_code;
    }
    return platform::write_to_standard_output(*answer) ? 0 : platform::HELPER_BROKEN;
}

}  // namespace kelvo::preview
