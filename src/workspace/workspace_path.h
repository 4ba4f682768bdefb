#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace kelvo::workspace {

// A path below a workspace root made of plain names only: no root, drive or ".." part.
// Only `resolve_workspace_path` makes one, so holding one means the text was checked.
class WorkspacePath {
  public:
    // The names joined with "/"; empty when the path names the root itself.
    const std::string& text() const noexcept { return text_; }
    bool is_root() const noexcept { return text_.empty(); }

  private:
    friend std::expected<WorkspacePath, std::string> resolve_workspace_path(std::string_view);
    explicit WorkspacePath(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

// Cleans the page's relative path: white space trimmed, "\" read as "/", separators at
// either end dropped, empty and "." parts dropped. An absolute path (a drive letter, a colon
// and a separator) answers "Path must be relative to workspace"; a drive prefix or a ".."
// part answers "Path cannot escape workspace root". Touches no file: where the names lead
// (through links) is checked when they are opened.
std::expected<WorkspacePath, std::string> resolve_workspace_path(std::string_view relative_path);

}  // namespace kelvo::workspace
