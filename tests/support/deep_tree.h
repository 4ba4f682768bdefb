#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>

namespace kelvo::test {

// Makes `depth` nested folders, each named `name`, below `folder`: every mkdirat is relative
// to a descriptor of the folder above, so the chain may go far deeper than a path can name.
// `at_level` is called with each new folder's descriptor and its level (1 = just below
// `folder`). Answers the chain's path relative to `folder`.
inline std::string make_folder_chain(const std::string& folder, std::size_t depth,
                                     const std::string& name = "d",
                                     const std::function<void(int, std::size_t)>& at_level = {}) {
    int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + folder);
    std::string relative;
    for (std::size_t level = 1; level <= depth; ++level) {
        if (::mkdirat(fd, name.c_str(), 0777) != 0) throw std::runtime_error("mkdirat failed");
        const int next = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        if (next < 0) throw std::runtime_error("openat failed");
        fd = next;
        if (!relative.empty()) relative.push_back('/');
        relative.append(name);
        if (at_level) at_level(fd, level);
    }
    ::close(fd);
    return relative;
}

// Creates an empty file `name` in the folder `dirfd`.
inline void make_file_at(int dirfd, const std::string& name) {
    const int fd = ::openat(dirfd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) throw std::runtime_error("cannot create " + name);
    ::close(fd);
}

}  // namespace kelvo::test
