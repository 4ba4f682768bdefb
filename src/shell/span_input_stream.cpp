/*
 * Defines a GInputStream subtype whose reads come from a FileSpan. GObject neither constructs nor
 * destroys C++ members, so the span's optional is managed by hand. Init placement-constructs it
 * empty, span_input_stream_new fills it after g_object_new, and finalize destroys it before
 * chaining to the parent. Each read checks cancellation first and turns a span error into a
 * GIOError from its errno.
 */
#include "shell/span_input_stream.h"

#include <new>
#include <optional>
#include <span>
#include <string>

#include "platform/os_error.h"

namespace kelvo::shell {

namespace {

// Named for the program: a GType name is one for the whole process.
struct KelvoSpanInputStream {
    GInputStream parent;
    std::optional<FileSpan> span;
};

struct KelvoSpanInputStreamClass {
    GInputStreamClass parent;
};

G_DEFINE_TYPE(KelvoSpanInputStream, kelvo_span_input_stream, G_TYPE_INPUT_STREAM)

gssize read_span(GInputStream* stream, void* buffer, gsize count, GCancellable* cancellable,
                 GError** error) {
    if (g_cancellable_set_error_if_cancelled(cancellable, error)) return -1;
    // The optional is always filled here, because span_input_stream_new is the only place this
    // type is created and it emplaces the span before returning the stream.
    auto& span = *reinterpret_cast<KelvoSpanInputStream*>(stream)->span;
    const auto read = span.read(std::span(static_cast<char*>(buffer), count));
    if (!read) {
        const std::string text = platform::describe_os_error(read.error());
        g_set_error_literal(error, G_IO_ERROR, g_io_error_from_errno(read.error()), text.c_str());
        return -1;
    }
    // A read of 0 bytes tells GIO the stream has ended.
    return static_cast<gssize>(*read);
}

void finalize(GObject* object) {
    // Placement-constructed in the instance's memory, which GObject frees.
    reinterpret_cast<KelvoSpanInputStream*>(object)->span.~optional();
    G_OBJECT_CLASS(kelvo_span_input_stream_parent_class)->finalize(object);
}

void kelvo_span_input_stream_class_init(KelvoSpanInputStreamClass* klass) {
    G_OBJECT_CLASS(klass)->finalize = finalize;
    G_INPUT_STREAM_CLASS(klass)->read_fn = read_span;
}

void kelvo_span_input_stream_init(KelvoSpanInputStream* self) {
    new (&self->span) std::optional<FileSpan>;
}

}  // namespace

GInputStream* span_input_stream_new(FileSpan span) {
    auto* stream = static_cast<KelvoSpanInputStream*>(
        g_object_new(kelvo_span_input_stream_get_type(), nullptr));
    stream->span.emplace(std::move(span));
    return G_INPUT_STREAM(stream);
}

}  // namespace kelvo::shell
