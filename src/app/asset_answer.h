#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/file_span.h"

namespace kelvo {

// Response headers of the program's schemes, in the order they are sent.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

// One answer of the local-file protocol: a real HTTP status, and as its body either the bytes of
// the file that it serves (the whole file, or one range of it), streamed as the web view reads
// them, or a text (an error, a view of the file, or why a range cannot be served).
struct AssetAnswer {
    int status = 500;
    std::string content_type = "text/plain; charset=utf-8";
    HeaderList headers;
    std::variant<std::string, FileSpan> body;
};

// An answer whose body is a text: an error, or a view of a file worked out whole.
inline AssetAnswer text_answer(HeaderList headers, int status, std::string text) {
    AssetAnswer answer;
    answer.status = status;
    answer.headers = std::move(headers);
    answer.body = std::move(text);
    return answer;
}

}  // namespace kelvo
