// embed-assets BUILD_DIR OUTPUT.cpp: compresses every file below BUILD_DIR into a C++ table.
// The output is rewritten only when its text changes, so an unchanged page rebuilds nothing.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "generate.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Moving the stream out takes its buffer instead of copying it.
    return std::move(bytes).str();
}

std::vector<kelvo::tools::PageFile> collect(const fs::path& root) {
    std::vector<kelvo::tools::PageFile> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // Only regular files are embedded; folders and other kinds of entry are skipped.
        if (!entry.is_regular_file()) continue;
        // generic_string uses "/" separators, so css/app.css below the root becomes
        // "/css/app.css".
        const auto relative = entry.path().lexically_relative(root).generic_string();
        files.push_back({"/" + relative, read_file(entry.path())});
    }
    // The directory iterator's order is unspecified, and generate_embedded_source needs the files
    // sorted by url_path.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.url_path < b.url_path; });
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: embed-assets BUILD_DIR OUTPUT.cpp\n";
        return 2;
    }
    try {
        const fs::path root = argv[1];
        if (!fs::is_directory(root)) throw std::runtime_error(root.string() + " is not a folder");
        const auto files = collect(root);
        if (std::none_of(files.begin(), files.end(),
                         [](const auto& f) { return f.url_path == "/index.html"; })) {
            throw std::runtime_error(root.string() + " holds no index.html");
        }
        const auto source = kelvo::tools::generate_embedded_source(files);
        const fs::path output = argv[2];
        // Leaving an identical output untouched keeps its timestamp, so nothing that depends on it
        // rebuilds.
        if (fs::exists(output) && read_file(output) == source) return 0;
        // Writing OUTPUT.cpp.tmp and then renaming it replaces the output in one step, so a reader
        // sees either the old text or the new text.
        const auto temp = fs::path(output).concat(".tmp");
        std::ofstream(temp, std::ios::binary) << source;
        fs::rename(temp, output);
    } catch (const std::exception& e) {
        std::cerr << "embed-assets: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
