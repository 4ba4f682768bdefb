/*
 * Gives each test a private folder, made by mkdtemp under the system temporary folder, and helpers
 * that build files, folders and links in it by relative path. The destructor deletes the whole
 * tree through the platform's removal.
 */
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/remove_tree.h"

namespace kelvo::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempTree {
  public:
    TempTree() {
        // mkdtemp replaces the trailing six X characters in place, so the pattern must be a
        // writable buffer; on success it holds the new folder's unique name.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kelvo-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        root_ = pattern;
    }
    ~TempTree() {
        // Trees deeper than a path can name are beyond remove_all; the platform's removal,
        // which the workspace deletes with, takes any depth.
        const std::filesystem::path root(root_);
        // The root is removed as a name inside its opened parent, so no full path to a deep entry
        // is ever formed; if the parent cannot be opened, the tree stays.
        const int parent = ::open(root.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0) return;
        (void)kelvo::platform::remove_tree_at(parent, root.filename().string());
        ::close(parent);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    std::string path(std::string_view relative) const {
        return root_ + "/" + std::string(relative);
    }

    std::string dir(std::string_view relative) const {
        const std::string p = path(relative);
        std::filesystem::create_directories(p);
        return p;
    }
    std::string file(std::string_view relative, std::string_view content = "") const {
        const std::string p = path(relative);
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p, std::ios::binary) << content;
        return p;
    }
    // The link made at `relative` stores `target` exactly as given, so a relative target resolves
    // from the link's own folder and may dangle.
    std::string symlink(std::string_view target, std::string_view relative) const {
        const std::string p = path(relative);
        std::filesystem::create_symlink(std::string(target), p);
        return p;
    }

  private:
    std::string root_;
};

}  // namespace kelvo::test
