#include "shell/dialog_answers.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>

namespace kelvo::shell {

namespace {

std::string& answer_file() {
    static std::string path;
    return path;
}

}  // namespace

void answer_file_dialogs_from(std::string path) { answer_file() = std::move(path); }

std::optional<std::string> take_file_dialog_answer() {
    const std::string& path = answer_file();
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::remove(path.c_str());
    // A file that is not JSON answers as a cancelled dialog rather than handing the page a
    // value it cannot read.
    const auto answer = nlohmann::json::parse(text, nullptr, false);
    if (answer.is_discarded()) return "null";
    return answer.dump();
}

}  // namespace kelvo::shell
