#include "preview/svg_picture.h"

#include <arpa/inet.h>
#include <cairo.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/unique_fd.h"
#include "support/media_files.h"
#include "support/temp_tree.h"

// libxml2 2.9 leaks the text of entities whose references loop (the first document of the last
// test below); AddressSanitizer's leak check would take it for a leak of the test.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:xmlParseEntityValue\n";
}

namespace kelvo::preview {
namespace {

TEST(SvgPicture, SizeOfThePicture) {
    struct Case {
        DeclaredSize declared;
        PictureSize expected;
    };
    const Case cases[] = {
        // Its own size, when it fits; shrunk to fit, in proportion, when not; never below a pixel.
        {{40, 20, true}, {40, 20}},
        {{8000, 2000, true}, {2048, 512}},
        {{0.2, 0.2, true}, {1, 1}},
        // A view box only: its proportions fill the picture's box.
        {{100, 200, false}, {1024, 2048}},
        {{3, 1, false}, {2048, 683}},
        // Nothing declared (or nothing usable): a square.
        {{}, {2048, 2048}},
        {{-5, 10, true}, {2048, 2048}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(picture_size_for(c.declared), c.expected)
            << c.declared.width << " x " << c.declared.height;
    }
}

struct DestroySurface {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, DestroySurface>;

// The PNG decoded, to look at its pixels.
Surface decode_png(const std::string& png) {
    struct Reader {
        const std::string& bytes;
        std::size_t at = 0;
    } reader{png};
    return Surface(cairo_image_surface_create_from_png_stream(
        [](void* closure, unsigned char* data, unsigned int length) {
            auto& r = *static_cast<Reader*>(closure);
            if (r.bytes.size() - r.at < length) return CAIRO_STATUS_READ_ERROR;
            std::memcpy(data, r.bytes.data() + r.at, length);
            r.at += length;
            return CAIRO_STATUS_SUCCESS;
        },
        &reader));
}

// The pixel at (x, y) as 0xAARRGGBB.
std::uint32_t pixel(cairo_surface_t* surface, int x, int y) {
    const unsigned char* row =
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    std::uint32_t value;
    std::memcpy(&value, row + 4 * x, 4);
    return value;
}

TEST(SvgPicture, DrawsTheDocumentAtItsSize) {
    const auto png =
        draw_svg_as_png(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                        R"(<rect width="20" height="20" fill="#0000ff"/></svg>)");
    ASSERT_TRUE(png.has_value()) << png.error();
    const Surface picture = decode_png(*png);
    ASSERT_EQ(cairo_surface_status(picture.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(picture.get()), 40);
    EXPECT_EQ(cairo_image_surface_get_height(picture.get()), 20);
    EXPECT_EQ(pixel(picture.get(), 5, 5), 0xff0000ffu);
    EXPECT_EQ(pixel(picture.get(), 30, 5), 0u);
}

// A listener on this machine's loopback, to count who connects to it.
struct Listener {
    platform::UniqueFd socket;
    int port = 0;
    Listener() : socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(socket.get(), 4) != 0 ||
            ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("no listener");
        port = ntohs(address.sin_port);
    }
    bool was_reached() const {
        platform::UniqueFd connection(::accept4(socket.get(), nullptr, nullptr, SOCK_CLOEXEC));
        return connection.valid();
    }
};

TEST(SvgPicture, ReachesNothingOutsideTheDocument) {
    test::TempTree tree;
    // A red picture beside it and a network address: neither may be drawn or asked for.
    const std::string red = tree.file("red.png", [] {
        const Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8));
        cairo_t* context = cairo_create(surface.get());
        cairo_set_source_rgb(context, 1, 0, 0);
        cairo_paint(context);
        cairo_destroy(context);
        std::string png;
        cairo_surface_write_to_png_stream(
            surface.get(),
            [](void* closure, const unsigned char* data, unsigned int length) {
                static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data),
                                                           length);
                return CAIRO_STATUS_SUCCESS;
            },
            &png);
        return png;
    }());
    const Listener listener;
    const std::string svg = fmt::format(
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
        R"(width="30" height="10">)"
        R"(<image xlink:href="file://{}" width="10" height="10"/>)"
        R"(<image xlink:href="red.png" x="10" width="10" height="10"/>)"
        R"(<image xlink:href="http://127.0.0.1:{}/red.png" x="20" width="10" height="10"/>)"
        R"(</svg>)",
        red, listener.port);
    const auto png = draw_svg_as_png(svg);
    ASSERT_TRUE(png.has_value()) << png.error();
    const Surface picture = decode_png(*png);
    for (const int x : {5, 15, 25}) EXPECT_EQ(pixel(picture.get(), x, 5), 0u) << x;
    EXPECT_FALSE(listener.was_reached());
}

TEST(SvgPicture, DocumentsBuiltToTakeAllMemoryAreRefusedByTheLibrarysLimits) {
    // Nine levels of entities, each ten of the one below: a billion copies of a word.
    std::string entities = R"(<!ENTITY a0 "lol">)";
    for (int level = 1; level < 10; ++level) {
        entities += "<!ENTITY a" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i) entities += "&a" + std::to_string(level - 1) + ";";
        entities += "\">";
    }
    const std::string entity_bomb = "<?xml version=\"1.0\"?><!DOCTYPE svg [" + entities +
                                    R"(]><svg xmlns="http://www.w3.org/2000/svg" width="20" )"
                                    R"(height="20"><text y="10">&a9;</text></svg>)";
    // Seven levels of groups, each using the one below ten times: ten million rectangles.
    std::string groups = R"(<g id="g0"><rect width="1" height="1"/></g>)";
    for (int level = 1; level < 7; ++level) {
        groups += "<g id=\"g" + std::to_string(level) + "\">";
        for (int i = 0; i < 10; ++i)
            groups += "<use xlink:href=\"#g" + std::to_string(level - 1) + "\"/>";
        groups += "</g>";
    }
    const std::string use_bomb =
        R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
        R"(width="20" height="20"><defs>)" +
        groups + R"(</defs><use xlink:href="#g6"/></svg>)";
    for (const auto& [name, svg] : {std::pair{"entities", entity_bomb}, {"uses", use_bomb}}) {
        EXPECT_FALSE(draw_svg_as_png(svg).has_value()) << name;
    }
    EXPECT_FALSE(draw_svg_as_png("no document at all").has_value());
    EXPECT_FALSE(draw_svg_as_png(test::png_head(16, 16)).has_value());
}

}  // namespace
}  // namespace kelvo::preview
