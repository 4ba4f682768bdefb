#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kelvo::preview {

// The longest side, in pixels, of the picture an SVG preview is drawn as: the preview shows it
// at most about a thousand pixels wide, so twice that stays sharp on a high-density screen.
inline constexpr int MAX_PICTURE_SIDE = 2048;

struct PictureSize {
    int width;
    int height;
    friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

// What a document declares of its size: its size in pixels when it has one, else the
// proportions of its view box when it has one.
struct DeclaredSize {
    double width = 0;
    double height = 0;
    bool in_pixels = false;
};

// The picture a document is drawn as: its own size in pixels, shrunk to fit `max_side`; without
// one, its view box's proportions (a square without one either) grown or shrunk to fit it.
PictureSize picture_size_for(const DeclaredSize& declared, int max_side = MAX_PICTURE_SIDE);

// Loads the font configuration and the tables of installed fonts, which may live in the user's
// cache, before the drawing helper is shut in with its document. Fails with the reason.
std::expected<void, std::string> load_font_tables();

// Draws an SVG document as a PNG (picture_size_for above). The document is read from memory
// with no address of its own, so it can reach nothing outside itself: no file, no network
// address, only `data:` URLs. Fails with the reason when it cannot be read or drawn, which
// includes the library's own limits on elements and references.
std::expected<std::string, std::string> draw_svg_as_png(std::string_view svg,
                                                        int max_side = MAX_PICTURE_SIDE);

}  // namespace kelvo::preview
