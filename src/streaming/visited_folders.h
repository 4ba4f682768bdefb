#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvo::streaming {

// The folder texts queued in one run, each held as the folder it was found in and its own name,
// so that the set grows with the tree rather than with the length of every path (which down a
// chain of nested folders is the square of the chain's depth). Texts are compared exactly, byte
// for byte: a text cut at every "/" gives its names, empty ones included, and two texts are equal
// exactly when their names are. Joining a name to a folder's text adds one name, or takes the
// place of the empty last name of a text that ends in "/".
class VisitedFolders {
  public:
    using Id = std::uint64_t;

    VisitedFolders();

    // Adds a root's text; nullopt when that text was queued before.
    std::optional<Id> add_root(std::string_view text);
    // Adds the text that joins `name` to the text of the folder `parent`; nullopt when that text
    // was queued before.
    std::optional<Id> add_subfolder(Id parent, std::string_view name);

  private:
    struct Node {
        Id parent;
        bool empty_name;
        bool queued;
    };
    struct Key {
        Id parent;
        std::string name;
    };
    struct KeyView {
        Id parent;
        std::string_view name;
    };
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const KeyView& k) const noexcept;
        std::size_t operator()(const Key& k) const noexcept {
            return (*this)(KeyView{k.parent, k.name});
        }
    };
    struct KeyEqual {
        using is_transparent = void;
        template <typename A, typename B>
        bool operator()(const A& a, const B& b) const noexcept {
            return a.parent == b.parent && std::string_view(a.name) == std::string_view(b.name);
        }
    };

    Id child(Id parent, std::string_view name);
    std::optional<Id> queue(Id id);

    std::vector<Node> nodes_;
    std::unordered_map<Key, Id, KeyHash, KeyEqual> children_;
};

}  // namespace kelvo::streaming
