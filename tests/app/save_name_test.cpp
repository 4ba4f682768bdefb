/*
 * Tests name_with_filter_extension: when the save filter names exactly one extension, a typed name
 * not already ending in a dot plus that extension, in any case, gets it added; with several
 * extensions, a wildcard, an empty one or none, the name stays as typed.
 */
#include "app/save_name.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvo {
namespace {

TEST(SaveName, AFilterOfOneExtensionAddsItToANameThatDoesNotEndInIt) {
    const std::vector<std::string> filter{"ksearch"};
    struct Case {
        const char* typed;
        const char* answered;
    };
    // "notes.txt" and "old.ksearch.bak" end otherwise and gain the extension, "ksearch" lacks the
    // dot, "my-filter." gains only "ksearch" after its dot, and ".ksearch" already ends in the
    // extension.
    for (const auto& c : {
             Case{"my-filter", "my-filter.ksearch"},
             Case{"my-filter.ksearch", "my-filter.ksearch"},
             Case{"MY-FILTER.KSEARCH", "MY-FILTER.KSEARCH"},
             Case{"my-filter.KSearch", "my-filter.KSearch"},
             Case{"notes.txt", "notes.txt.ksearch"},
             Case{"old.ksearch.bak", "old.ksearch.bak.ksearch"},
             Case{"ksearch", "ksearch.ksearch"},
             Case{"my-filter.", "my-filter.ksearch"},
             Case{".ksearch", ".ksearch"},
             Case{"r\xc3\xa9sum\xc3\xa9", "r\xc3\xa9sum\xc3\xa9.ksearch"},
         }) {
        EXPECT_EQ(name_with_filter_extension(c.typed, filter), c.answered) << c.typed;
    }
}

TEST(SaveName, SeveralExtensionsAnyFileOrNoFilterKeepTheNameAsTyped) {
    for (const auto& filter : {std::vector<std::string>{"ksearch", "json"},
                               std::vector<std::string>{"*"}, std::vector<std::string>{""},
                               std::vector<std::string>{}}) {
        EXPECT_EQ(name_with_filter_extension("my-filter", filter), "my-filter");
    }
}

}  // namespace
}  // namespace kelvo
