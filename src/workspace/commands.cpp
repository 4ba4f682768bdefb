#include "workspace/commands.h"

namespace kelvo::workspace {

WorkspaceAnswer list_workspace_entries(std::string_view) {
    return std::unexpected(std::string("Not implemented"));
}
WorkspaceAnswer read_workspace_file(std::string_view, std::string_view) {
    return std::unexpected(std::string("Not implemented"));
}
WorkspaceAnswer write_workspace_file(std::string_view, std::string_view, std::string_view) {
    return std::unexpected(std::string("Not implemented"));
}
WorkspaceAnswer create_workspace_entry(std::string_view, std::string_view, bool) {
    return std::unexpected(std::string("Not implemented"));
}
WorkspaceAnswer delete_workspace_entry(std::string_view, std::string_view) {
    return std::unexpected(std::string("Not implemented"));
}

}  // namespace kelvo::workspace
