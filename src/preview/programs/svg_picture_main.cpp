// kelvo-svg-picture: reads an SVG document from standard input (a regular file) and writes it,
// drawn, as a PNG to standard output. The window runs it for each SVG preview (see
// platform/helper_process.h): a document built to take all memory or processor time (nested
// entities, references of references) meets this process's limits, never the window's.
#include <fmt/format.h>
#include <unistd.h>

#include "platform/helper_limits.h"
#include "platform/helper_process.h"
#include "platform/os_error.h"
#include "platform/read_file.h"
#include "platform/standard_error.h"
#include "preview/svg_picture.h"

namespace {

// Far more than an ordinary document needs (a 5 MB map of 40,000 shapes takes a tenth of the
// memory and under 4 s), and a bounded share of the machine for one that would take more.
constexpr kelvo::platform::HelperLimits LIMITS{.memory_bytes = 1024ull * 1024 * 1024,
                                               .processor_seconds = 15};

void complain(std::string_view why) {
    kelvo::platform::write_to_standard_error(fmt::format("kelvo-svg-picture: {}\n", why));
}

}  // namespace

int main() {
    using namespace kelvo;
    if (auto limited = platform::limit_this_helper(LIMITS); !limited) {
        complain(platform::describe_os_error(limited.error()));
        return platform::HELPER_BROKEN;
    }
    const auto svg = platform::read_regular_fd(STDIN_FILENO);
    if (!svg) {
        complain(platform::describe_os_error(svg.error()));
        return platform::HELPER_UNREADABLE_INPUT;
    }
    const auto png = preview::draw_svg_as_png(*svg);
    if (!png) {
        complain(png.error());
        return platform::HELPER_UNREADABLE_INPUT;
    }
    return platform::write_to_standard_output(*png) ? 0 : platform::HELPER_BROKEN;
}
