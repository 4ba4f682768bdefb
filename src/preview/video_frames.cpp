#include "preview/video_frames.h"

#include <fmt/format.h>
#include <gst/gst.h>

#include <cstdint>
#include <string_view>

#include "preview/owned.h"

namespace kelvo::preview {
namespace {

using ElementPtr = Owned<GstElement, gst_object_unref>;
using BusPtr = Owned<GstBus, gst_object_unref>;
using PadPtr = Owned<GstPad, gst_object_unref>;
using CapsPtr = Owned<GstCaps, gst_caps_unref>;
using MessagePtr = Owned<GstMessage, gst_message_unref>;
using ErrorPtr = Owned<GError, g_error_free>;

// The frames a stream of these caps decodes to: none for a stream that is not video.
VideoFrames frames_of(const GstCaps* caps) {
    VideoFrames frames;
    for (guint i = 0; i < gst_caps_get_size(caps); ++i) {
        const GstStructure* structure = gst_caps_get_structure(caps, i);
        const std::string_view name = gst_structure_get_name(structure);
        // Motion JPEG and PNG streams are pictures by their caps, and decode like video.
        if (!name.starts_with("video/") && !name.starts_with("image/")) continue;
        int width = 0;
        int height = 0;
        if (!gst_structure_get_int(structure, "width", &width) ||
            !gst_structure_get_int(structure, "height", &height) || width <= 0 || height <= 0)
            return UnknownFrameSize{};
        frames = FrameSize{width, height};
    }
    return frames;
}

std::int64_t area(const FrameSize& size) {
    return static_cast<std::int64_t>(size.width) * size.height;
}

// The larger of two answers; a stream of unknown size outweighs every known one.
VideoFrames larger(const VideoFrames& a, const VideoFrames& b) {
    if (std::holds_alternative<UnknownFrameSize>(a) || std::holds_alternative<UnknownFrameSize>(b))
        return UnknownFrameSize{};
    const auto* first = std::get_if<FrameSize>(&a);
    const auto* second = std::get_if<FrameSize>(&b);
    if (first == nullptr) return b;
    if (second == nullptr) return a;
    return area(*first) >= area(*second) ? a : b;
}

// What parsebin is told to do with a factory it would try next (its own enum's values).
constexpr int AUTOPLUG_TRY = 0;
constexpr int AUTOPLUG_SKIP = 2;

// Only demuxers and parsers of the file's own bytes: an adaptive demuxer (a streaming playlist
// or manifest) fetches the segments its file names, and a network one listens for packets.
int only_own_bytes(GstElement*, GstPad*, GstCaps*, GstElementFactory* factory, gpointer) {
    const char* klass = gst_element_factory_get_metadata(factory, GST_ELEMENT_METADATA_KLASS);
    const std::string_view kind = klass != nullptr ? klass : "";
    const bool reads_bytes = kind.find("Demux") != std::string_view::npos ||
                             kind.find("Parser") != std::string_view::npos;
    const bool fetches = kind.find("Adaptive") != std::string_view::npos ||
                         kind.find("Network") != std::string_view::npos;
    return reads_bytes && !fetches ? AUTOPLUG_TRY : AUTOPLUG_SKIP;
}

// Every stream the parsers find ends in a sink that takes its first buffer and nothing more,
// so the pipeline settles once each stream's caps are known, and no decoder is ever added.
void end_in_sink(GstElement*, GstPad* pad, gpointer data) {
    auto* pipeline = static_cast<GstElement*>(data);
    GstElement* sink = gst_element_factory_make("fakesink", nullptr);
    if (sink == nullptr) return;
    g_object_set(sink, "sync", FALSE, nullptr);
    gst_bin_add(GST_BIN(pipeline), sink);
    const PadPtr sink_pad(gst_element_get_static_pad(sink, "sink"));
    gst_pad_link(pad, sink_pad.get());
    gst_element_sync_state_with_parent(sink);
}

// What the sinks have been told of their streams so far.
VideoFrames frames_at_sinks(GstElement* pipeline) {
    VideoFrames frames;
    GstIterator* sinks = gst_bin_iterate_sinks(GST_BIN(pipeline));
    GValue item = G_VALUE_INIT;
    while (gst_iterator_next(sinks, &item) == GST_ITERATOR_OK) {
        auto* sink = GST_ELEMENT(g_value_get_object(&item));
        const PadPtr pad(gst_element_get_static_pad(sink, "sink"));
        CapsPtr caps(gst_pad_get_current_caps(pad.get()));
        // A linked stream whose caps have not arrived yet: what its source pad offers.
        if (!caps) {
            const PadPtr peer(gst_pad_get_peer(pad.get()));
            if (peer) caps.reset(gst_pad_get_current_caps(peer.get()));
        }
        frames = larger(frames, caps ? frames_of(caps.get()) : UnknownFrameSize{});
        g_value_reset(&item);
    }
    g_value_unset(&item);
    gst_iterator_free(sinks);
    return frames;
}

// Whether the file itself, as parsebin's type finder saw it, is a picture.
bool is_picture(GstElement* parse) {
    const ElementPtr typefind(gst_bin_get_by_name(GST_BIN(parse), "typefind"));
    if (!typefind) return false;
    GstCaps* raw = nullptr;
    g_object_get(typefind.get(), "caps", &raw, nullptr);
    const CapsPtr caps(raw);
    if (!caps || gst_caps_get_size(caps.get()) == 0) return false;
    return std::string_view(gst_structure_get_name(gst_caps_get_structure(caps.get(), 0)))
        .starts_with("image/");
}

}  // namespace

std::expected<void, std::string> start_media_framework() {
    GError* init_error = nullptr;
    if (gst_init_check(nullptr, nullptr, &init_error)) return {};
    const ErrorPtr error(init_error);
    return std::unexpected(error ? error->message : "the media framework did not start");
}

std::expected<VideoFrames, std::string> read_video_frames(const std::string& path,
                                                          std::chrono::milliseconds time_limit) {
    if (auto started = start_media_framework(); !started) return std::unexpected(started.error());
    const ElementPtr pipeline(GST_ELEMENT(gst_object_ref_sink(gst_pipeline_new(nullptr))));
    GstElement* source = gst_element_factory_make("filesrc", nullptr);
    GstElement* parse = gst_element_factory_make("parsebin", nullptr);
    if (source == nullptr || parse == nullptr) {
        if (source) gst_object_unref(source);
        if (parse) gst_object_unref(parse);
        return std::unexpected("the media framework lacks filesrc or parsebin");
    }
    g_object_set(source, "location", path.c_str(), nullptr);
    g_signal_connect(parse, "autoplug-select", G_CALLBACK(only_own_bytes), nullptr);
    gst_bin_add_many(GST_BIN(pipeline.get()), source, parse, nullptr);
    gst_element_link(source, parse);
    g_signal_connect(parse, "pad-added", G_CALLBACK(end_in_sink), pipeline.get());

    gst_element_set_state(pipeline.get(), GST_STATE_PAUSED);
    const BusPtr bus(gst_element_get_bus(pipeline.get()));
    const auto wanted =
        static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR | GST_MESSAGE_EOS);
    const MessagePtr ended(gst_bus_timed_pop_filtered(
        bus.get(), static_cast<GstClockTime>(time_limit.count()) * GST_MSECOND, wanted));
    VideoFrames frames = frames_at_sinks(pipeline.get());
    const bool picture = is_picture(parse);
    gst_element_set_state(pipeline.get(), GST_STATE_NULL);
    if (std::holds_alternative<std::monostate>(frames)) {
        // Not settled in time, with nothing learnt: nothing can be said for its frames.
        if (!ended) return UnknownFrameSize{};
        // A picture whose parser gave up on it (a picture's parser wants its whole frame) still
        // decodes to a frame as large as it says.
        if (picture) return UnknownFrameSize{};
    }
    return frames;
}

std::string video_frames_json(const std::optional<FrameSize>& largest) {
    if (!largest) return R"({"video":null})";
    return fmt::format(R"({{"video":{{"width":{},"height":{}}}}})", largest->width,
                       largest->height);
}

}  // namespace kelvo::preview
