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

// Cleans the page's relative path. Names on Linux may begin or end with white space and may
// hold "\" or ":", so the text is taken as it is: only "/" separates, and nothing is trimmed
// or read as a drive; otherwise " a.txt" would reach "a.txt" and "a\\b" would reach "a/b".
// Empty and "." parts are dropped (so leading and trailing separators go); a ".." part
// answers "Path cannot escape workspace root". Touches no file: where the names lead
// (through links) is checked when they are opened.
std::expected<WorkspacePath, std::string> resolve_workspace_path(std::string_view relative_path);

}  // namespace kelvo::workspace
