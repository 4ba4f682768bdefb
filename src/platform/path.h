#pragma once

#include <string>
#include <string_view>

namespace kelvo::platform {

inline constexpr char PATH_SEPARATOR = '/';

// Joins a folder and an entry name with one separator, unless the folder already ends in one.
inline void append_path_component(std::string& folder, std::string_view name) {
    if (!folder.empty() && folder.back() != PATH_SEPARATOR) folder.push_back(PATH_SEPARATOR);
    folder.append(name);
}

inline std::string join_path(std::string_view folder, std::string_view name) {
    std::string out;
    out.reserve(folder.size() + 1 + name.size());
    out.append(folder);
    append_path_component(out, name);
    return out;
}

// The folder part of a path: everything before its last "/"; "/" for an entry of the root
// folder, and "." for a bare name (the current folder).
inline std::string parent_folder(std::string_view path) {
    const auto slash = path.rfind(PATH_SEPARATOR);
    if (slash == std::string_view::npos) return ".";
    if (slash == 0) return "/";
    return std::string(path.substr(0, slash));
}

// The last name of a path: everything after its last "/" (the whole of a bare name).
inline std::string_view last_name(std::string_view path) {
    return path.substr(path.rfind(PATH_SEPARATOR) + 1);
}

}  // namespace kelvo::platform
