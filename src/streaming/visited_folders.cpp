/*
 * Keeps the folder texts of a run as a tree of nodes, each keyed by its parent's Id and its own
 * name, with the Id indexing nodes_. add_root walks a text name by name down from TOP.
 * add_subfolder joins one name under a folder. Both end in queue, which answers only the first
 * time a node is queued.
 */
#include "streaming/visited_folders.h"

#include "platform/path.h"

namespace kelvo::streaming {
namespace {

// The nameless node that the first name of every text hangs from.
constexpr VisitedFolders::Id TOP = 0;

}  // namespace

std::size_t VisitedFolders::KeyHash::operator()(const KeyView& k) const noexcept {
    const std::size_t name = std::hash<std::string_view>{}(k.name);
    // Mixes the parent's hash into the name's, so one name under two parents hashes differently.
    return name ^ (std::hash<Id>{}(k.parent) + 0x9e3779b97f4a7c15ULL + (name << 6) + (name >> 2));
}

VisitedFolders::VisitedFolders() : nodes_{Node{TOP, false, false}} {}

VisitedFolders::Id VisitedFolders::child(Id parent, std::string_view name) {
    if (const auto found = children_.find(KeyView{parent, name}); found != children_.end()) {
        return found->second;
    }
    // Ids are indices into nodes_, and nodes are never removed.
    const auto id = static_cast<Id>(nodes_.size());
    nodes_.push_back(Node{parent, name.empty(), false});
    children_.emplace(Key{parent, std::string(name)}, id);
    return id;
}

std::optional<VisitedFolders::Id> VisitedFolders::queue(Id id) {
    if (nodes_[id].queued) return std::nullopt;
    nodes_[id].queued = true;
    return id;
}

std::optional<VisitedFolders::Id> VisitedFolders::add_root(std::string_view text) {
    Id id = TOP;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(platform::PATH_SEPARATOR, start);
        // With "/" as separator, "a//b" yields "a", "", "b", and "a/" ends in an empty name.
        id = child(id, text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return queue(id);
}

std::optional<VisitedFolders::Id> VisitedFolders::add_subfolder(Id parent, std::string_view name) {
    const Node& folder = nodes_[parent];
    // A parent whose name is empty is replaced: "a/" joined with "b" lands on the node of "a/b".
    return queue(child(folder.empty_name ? folder.parent : parent, name));
}

}  // namespace kelvo::streaming
