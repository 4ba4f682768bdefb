/*
 * Draws an SVG document held in memory as a PNG. librsvg parses the bytes, declared_size_of reads
 * the size the document gives, picture_size_for turns that into pixel sides within the limit, and
 * cairo renders onto an image surface of that size. The surface is then streamed out as PNG bytes
 * into a string. The Owned aliases free each library object on every return path.
 */
#include "preview/svg_picture.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "preview/owned.h"

namespace kelvo::preview {
namespace {

using HandlePtr = Owned<RsvgHandle, g_object_unref>;
using SurfacePtr = Owned<cairo_surface_t, cairo_surface_destroy>;
using ContextPtr = Owned<cairo_t, cairo_destroy>;
using ErrorPtr = Owned<GError, g_error_free>;

// Takes ownership of the GError so it is freed here; a null error or a null message falls back to
// a generic reason.
std::string message_of(GError* raw) {
    const ErrorPtr error(raw);
    return error && error->message ? error->message : "the document could not be drawn";
}

bool usable(double length) {
    return std::isfinite(length) && length > 0;
}

// Rounds to the nearest pixel and never answers less than 1, so 0.4 gives 1 and 2047.6 gives 2048.
int side_in_pixels(double length) {
    return std::max(1, static_cast<int>(std::lround(length)));
}

// Prefers librsvg's size in pixels when both sides are finite and positive. Otherwise it falls
// back to the view box's sides, marked as not in pixels and left unchecked here for
// picture_size_for to judge, and otherwise to a default DeclaredSize.
DeclaredSize declared_size_of(RsvgHandle* handle) {
    DeclaredSize declared;
    if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &declared.width, &declared.height) &&
        usable(declared.width) && usable(declared.height)) {
        declared.in_pixels = true;
        return declared;
    }
    gboolean has_width = FALSE;
    gboolean has_height = FALSE;
    gboolean has_view_box = FALSE;
    RsvgLength width{};
    RsvgLength height{};
    RsvgRectangle view_box{};
    rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &width, &has_height, &height,
                                         &has_view_box, &view_box);
    if (has_view_box) return {view_box.width, view_box.height, false};
    return {};
}

// Cairo's PNG writer calls this for each chunk; the closure is the std::string being filled, and
// it always reports success.
cairo_status_t append_to_string(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// A 4000×1000 pixel document gets scale 2048/4000 = 0.512, giving 2048×512. A 100×50 pixel one is
// capped at scale 1 and stays 100×50, while a 100×50 view box grows to 2048×1024. Without a usable
// shape it is a max_side square.
PictureSize picture_size_for(const DeclaredSize& declared, int max_side) {
    const bool has_shape = usable(declared.width) && usable(declared.height);
    const double width = has_shape ? declared.width : 1;
    const double height = has_shape ? declared.height : 1;
    double scale = max_side / std::max(width, height);
    if (declared.in_pixels && has_shape) scale = std::min(scale, 1.0);
    return {std::min(max_side, side_in_pixels(width * scale)),
            std::min(max_side, side_in_pixels(height * scale))};
}

std::expected<void, std::string> load_font_tables() {
    if (FcInit() == FcFalse) return std::unexpected("the font configuration could not be loaded");
    return {};
}

std::expected<std::string, std::string> draw_svg_as_png(std::string_view svg, int max_side) {
    GError* error = nullptr;
    const HandlePtr handle(
        rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svg.data()), svg.size(), &error));
    if (!handle) return std::unexpected(message_of(error));

    const PictureSize size = picture_size_for(declared_size_of(handle.get()), max_side);
    const SurfacePtr surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height));
    const ContextPtr context(cairo_create(surface.get()));
    // A failed surface is caught here too, because cairo puts a context made on a surface in error
    // into that error.
    if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
        return std::unexpected("no room to draw the picture");
    const RsvgRectangle viewport{0, 0, static_cast<double>(size.width),
                                 static_cast<double>(size.height)};
    if (!rsvg_handle_render_document(handle.get(), context.get(), &viewport, &error))
        return std::unexpected(message_of(error));

    std::string png;
    // Flushes pending drawing before the surface's pixels are encoded.
    cairo_surface_flush(surface.get());
    if (cairo_surface_write_to_png_stream(surface.get(), append_to_string, &png) !=
        CAIRO_STATUS_SUCCESS)
        return std::unexpected("the picture could not be encoded");
    return png;
}

}  // namespace kelvo::preview
