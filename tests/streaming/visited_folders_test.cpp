#include "streaming/visited_folders.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvo::streaming {
namespace {

// Queues the roots, then each folder's subfolders as a walk from it forms their texts (the
// folder's text, a "/" unless it ends in one, the name), and answers which texts were new.
std::vector<std::string> new_texts(const std::vector<std::string>& roots,
                                   const std::vector<std::pair<std::string, std::string>>& found) {
    VisitedFolders visited;
    std::map<std::string, VisitedFolders::Id> ids;
    std::vector<std::string> fresh;
    for (const std::string& root : roots) {
        if (const auto id = visited.add_root(root)) {
            ids[root] = *id;
            fresh.push_back(root);
        }
    }
    for (const auto& [folder, name] : found) {
        const std::string text = folder + (folder.ends_with('/') ? "" : "/") + name;
        const auto id = visited.add_subfolder(ids.at(folder), name);
        if (!id) continue;
        ids[text] = *id;
        fresh.push_back(text);
    }
    return fresh;
}

TEST(VisitedFolders, ATextIsQueuedOnceHoweverItWasFormed) {
    struct Case {
        const char* what;
        std::vector<std::string> roots;
        std::vector<std::pair<std::string, std::string>> found;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases{
        {"a repeated root", {"/a", "/a"}, {}, {"/a"}},
        {"a root met below another root",
         {"/a", "/a/b"},
         {{"/a", "b"}, {"/a", "c"}, {"/a/b", "d"}},
         {"/a", "/a/b", "/a/c", "/a/b/d"}},
        {"below the system root",
         {"/", "/home"},
         {{"/", "home"}, {"/", "usr"}},
         {"/", "/home", "/usr"}},
        // Spelled differently, a folder is searched again, but the texts below it meet.
        {"a root ending in a separator",
         {"/a", "/a/b/"},
         {{"/a", "b"}, {"/a/b", "c"}, {"/a/b/", "c"}, {"/a/b/", "e"}},
         {"/a", "/a/b/", "/a/b", "/a/b/c", "/a/b/e"}},
        {"a doubled separator",
         {"/a", "/a//b"},
         {{"/a", "b"}, {"/a//b", "c"}, {"/a/b", "c"}},
         {"/a", "/a//b", "/a/b", "/a//b/c", "/a/b/c"}},
        // A root's own text is queued, not the folders above it.
        {"the folders above a root", {"/a/b/c"}, {}, {"/a/b/c"}},
        {"a root above one given before",
         {"/a/b", "/a"},
         {{"/a", "b"}, {"/a", "x"}},
         {"/a/b", "/a", "/a/x"}},
        {"a relative root", {"a", "/a"}, {{"a", "b"}, {"/a", "b"}}, {"a", "/a", "a/b", "/a/b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(new_texts(c.roots, c.found), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace kelvo::streaming
