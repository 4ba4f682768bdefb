// kelvo-svg-picture: reads an SVG document from standard input (a regular file) and writes it,
// drawn, as a PNG to standard output. The window runs it for each SVG preview (see
// platform/helper_process.h): a document built to take all memory or processor time (nested
// entities, references of references) meets this process's limits, never the window's.
#include <unistd.h>

#include "platform/helper_process.h"
#include "platform/os_error.h"
#include "platform/read_file.h"
#include "preview/helper_program.h"
#include "preview/svg_picture.h"

namespace {

using namespace kelvo;

// Far more than an ordinary document needs (a 5 MB map of 40,000 shapes takes a tenth of the
// memory and under 4 s), and a bounded share of the machine for one that would take more.
constexpr platform::HelperLimits LIMITS{.memory_bytes = 1024ull * 1024 * 1024,
                                        .processor_seconds = 15};

preview::HelperAnswer draw_input() {
    const auto svg = platform::read_regular_fd(STDIN_FILENO);
    if (!svg) {
        return std::unexpected(preview::HelperRefusal{platform::HELPER_UNREADABLE_INPUT,
                                                      platform::describe_os_error(svg.error())});
    }
    auto png = preview::draw_svg_as_png(*svg);
    if (!png) {
        return std::unexpected(
            preview::HelperRefusal{platform::HELPER_UNREADABLE_INPUT, std::move(png.error())});
    }
    return std::move(*png);
}

}  // namespace

int main() {
    return preview::run_helper_program({.name = "kelvo-svg-picture",
                                        .limits = LIMITS,
                                        .prepare = preview::load_font_tables,
                                        .also_readable = {},
                                        .work = draw_input});
}
