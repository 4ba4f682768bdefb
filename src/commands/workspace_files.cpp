/*
 * Reads the arguments of the five workspace commands and forwards them to the workspace functions,
 * whose answers are returned unchanged. Every command but the listing reads root and relativePath
 * first through read_root_and_path, then any argument of its own. Each returns the first error it
 * finds.
 */
#include "commands/workspace_files.h"

#include "workspace/commands.h"

namespace kelvo::commands {
namespace {

struct RootAndPath {
    std::string root;
    std::string relative_path;
};

// Reads root before relativePath, so when both are bad the root's error is the one reported.
std::expected<RootAndPath, std::string> read_root_and_path(const ArgReader& args) {
    auto root = args.text("root");
    if (!root) return std::unexpected(std::move(root.error()));
    auto relative_path = args.text("relativePath");
    if (!relative_path) return std::unexpected(std::move(relative_path.error()));
    return RootAndPath{std::move(*root), std::move(*relative_path)};
}

}  // namespace

CommandResult list_workspace_entries_command(const ArgReader& args) {
    auto root = args.text("root");
    if (!root) return std::unexpected(std::move(root.error()));
    return workspace::list_workspace_entries(*root);
}

CommandResult read_workspace_file_command(const ArgReader& args) {
    auto target = read_root_and_path(args);
    if (!target) return std::unexpected(std::move(target.error()));
    return workspace::read_workspace_file(target->root, target->relative_path);
}

CommandResult write_workspace_file_command(const ArgReader& args) {
    auto target = read_root_and_path(args);
    if (!target) return std::unexpected(std::move(target.error()));
    // Content is read only after the target, so a bad root or path is reported ahead of a bad
    // content.
    auto content = args.text("content");
    if (!content) return std::unexpected(std::move(content.error()));
    return workspace::write_workspace_file(target->root, target->relative_path, *content);
}

CommandResult create_workspace_entry_command(const ArgReader& args) {
    auto target = read_root_and_path(args);
    if (!target) return std::unexpected(std::move(target.error()));
    // A missing or ill-typed isDir fails the call before create_workspace_entry is reached.
    auto is_dir = args.flag("isDir");
    if (!is_dir) return std::unexpected(std::move(is_dir.error()));
    return workspace::create_workspace_entry(target->root, target->relative_path, *is_dir);
}

CommandResult delete_workspace_entry_command(const ArgReader& args) {
    auto target = read_root_and_path(args);
    if (!target) return std::unexpected(std::move(target.error()));
    return workspace::delete_workspace_entry(target->root, target->relative_path);
}

}  // namespace kelvo::commands
