/*
 * Checks compile_filters, which folds Filter rows of type, value, second value and unit into one
 * CompiledFilters. It covers how values are trimmed, lowercased, split and normalized, which row
 * wins when a kind repeats, and which rows are ignored.
 */
#include <gtest/gtest.h>

#include "search/filters.h"

namespace kelvo::search {
namespace {

using Strings = std::vector<std::string>;

Filter row(std::string type, std::optional<std::string> value = std::nullopt,
           std::optional<std::string> value2 = std::nullopt,
           std::optional<std::string> unit = std::nullopt) {
    return Filter{std::move(type), std::move(value), std::move(value2), std::move(unit)};
}

CompiledFilters compile(const std::vector<Filter>& rows) {
    return compile_filters(rows);
}

TEST(CompileFilters, NoRowsRestrictNothing) {
    const CompiledFilters f = compile({});
    EXPECT_FALSE(f.size_gt || f.size_lt || f.modified_after || f.modified_before ||
                 f.created_after || f.created_before || f.path_prefix);
    EXPECT_TRUE(f.name_contains.empty() && f.path_contains.empty() && f.exclude_prefixes.empty() &&
                f.extension_set.empty());
    EXPECT_FALSE(f.file_only || f.folder_only || f.hidden || f.readonly);
    EXPECT_FALSE(f.needs_metadata());
}

TEST(CompileFilters, Extensions) {
    const CompiledFilters f = compile({
        row("extension", " PDF ,.Docx, ,txt "),
        row("extension", "pdf"),
        row("extension"),
        row("extension", "tar.gz,."),
        row("Extension", "md"),
    });
    // Values are split on commas, trimmed, lowercased and given one leading dot, and duplicates
    // across rows collapse. Blank pieces and a valueless row add nothing, "tar.gz" stays whole and
    // a lone dot stays ".". The "Extension" row is ignored because kind names are exact.
    EXPECT_EQ(f.extension_set, (ExtensionSet{".pdf", ".docx", ".txt", ".tar.gz", "."}));
}

TEST(CompileFilters, NeedlesAndPaths) {
    const CompiledFilters f = compile({
        row("name_contains", " Report "),
        row("name_contains", "a,B"),
        row("name_contains", " \t "),
        row("name_contains"),
        row("path_contains", "\\Windows\\"),
        row("path_contains", "  "),
        row("exclude_path_prefix", "C:\\Windows\r\n\n/Var/Tmp/\nD:\\Temp\\"),
        row("exclude_path_prefix", "/srv\n"),
        row("exclude_path_prefix"),
        row("subfolder", "/home"),
        row("drive", "all"),
    });
    // Name needles are trimmed and lowercased but not split on commas; whitespace-only or missing
    // values add none.
    EXPECT_EQ(f.name_contains, (Strings{"report", "a,b"}));
    // Backslashes become slashes and the trailing separator is dropped; a blank needle adds
    // nothing.
    EXPECT_EQ(f.path_contains, (Strings{"/windows"}));
    // Exclusions are split on line breaks (\r\n included), blank lines are skipped, each is
    // normalized like a path needle, and later rows append.
    EXPECT_EQ(f.exclude_prefixes, (Strings{"c:/windows", "/var/tmp", "d:/temp", "/srv"}));
    // subfolder and drive rows do not set path_prefix.
    EXPECT_FALSE(f.path_prefix);
}

TEST(CompileFilters, OnlyTheFirstPathPrefixRowCounts) {
    // The first row's value is trimmed, lowercased and loses its trailing slash: " /Data/ "
    // becomes "/data".
    EXPECT_EQ(compile({row("path_prefix", " /Data/ "), row("path_prefix", "/x")}).path_prefix,
              "/data");
    // A blank or missing first row still uses up the kind, so the later valid row is not taken.
    EXPECT_FALSE(compile({row("path_prefix", "  "), row("path_prefix", "/data")}).path_prefix);
    EXPECT_FALSE(compile({row("path_prefix"), row("path_prefix", "/data")}).path_prefix);
}

TEST(CompileFilters, SizeBoundsFromTheFirstRowOfEachKind) {
    const CompiledFilters f = compile({
        row("size_gt", "abc", std::nullopt, "B"),
        row("size_gt", "10"),
        row("size_lt", "7"),
        row("size_lt", "1", std::nullopt, "GB"),
    });
    // An unparsable first size_gt row leaves no bound and blocks the later "10"; size_lt takes 7
    // bytes and ignores the later gigabyte row.
    EXPECT_FALSE(f.size_gt);
    EXPECT_EQ(f.size_lt, 7u);
    // A leading plus is accepted and the unit is trimmed and case-folded: 10 KB gives 10 × 1024 =
    // 10240.
    EXPECT_EQ(compile({row("size_gt", "+10", std::nullopt, " kb ")}).size_gt, 10240u);
    EXPECT_FALSE(compile({row("size_gt")}).size_gt);
}

TEST(CompileFilters, DateBounds) {
    const std::int64_t jan1 = day_start({2024, 1, 1});
    const std::int64_t jan5 = day_start({2024, 1, 5});
    const std::int64_t feb1 = day_start({2024, 2, 1});
    const std::int64_t mar1 = day_start({2024, 3, 1});
    const std::int64_t jul1 = day_start({2024, 7, 1});

    const auto after_before =
        compile({row("modified_after", "2024-01-05"), row("modified_before", "2024-01-05")});
    // A single after or before bound is the start of the given day.
    EXPECT_EQ(after_before.modified_after, jan5);
    EXPECT_EQ(after_before.modified_before, jan5);

    const auto range = compile({row("modified_range", " 2024-01-01 ", " 2024-01-31 ")});
    EXPECT_EQ(range.modified_after, jan1);
    // A range's end becomes the start of the next day, so 2024-01-31 gives 2024-02-01 and the
    // whole last day is inside.
    EXPECT_EQ(range.modified_before, feb1);
    EXPECT_FALSE(range.created_after || range.created_before);

    // The tighter of the single bound and the range wins on each side.
    const auto both = compile({row("modified_after", "2024-03-01"),
                               row("modified_range", "2024-01-01", "2024-06-30"),
                               row("modified_before", "2024-12-31")});
    // After is the later of Mar 1 and Jan 1; before is the earlier of Jul 1 (the end of Jun 30)
    // and Dec 31.
    EXPECT_EQ(both.modified_after, mar1);
    EXPECT_EQ(both.modified_before, jul1);

    const auto half_range = compile({row("created_range", "bad", "2024-01-31")});
    EXPECT_FALSE(half_range.created_after);
    // An unparsable range start drops only that side.
    EXPECT_EQ(half_range.created_before, feb1);
    EXPECT_FALSE(half_range.modified_after || half_range.modified_before);

    // A bad first row of a kind is not replaced by a later one.
    const auto first_only =
        compile({row("created_after", "2024-13-01"), row("created_after", "2024-01-05")});
    // Month 13 is invalid, and the later valid row is not used.
    EXPECT_FALSE(first_only.created_after);
    EXPECT_FALSE(compile({row("created_after")}).created_after);
}

TEST(CompileFilters, FlagsAndKindNamesAreExact) {
    const auto later_wins = compile({row("file_only"), row("folder_only"), row("file_only")});
    // The last of file_only and folder_only wins and clears the other.
    EXPECT_TRUE(later_wins.file_only);
    EXPECT_FALSE(later_wins.folder_only);

    const auto flags = compile({row("hidden", "no"), row("readonly", "")});
    // Flag rows set their flag whatever their value.
    EXPECT_TRUE(flags.hidden && flags.readonly);

    const auto ignored = compile({row("Hidden"), row("size_gt ", "5"), row("FOLDER_ONLY")});
    // Other case or a trailing space in the kind name makes the row ignored.
    EXPECT_FALSE(ignored.hidden || ignored.size_gt || ignored.folder_only);
}

}  // namespace
}  // namespace kelvo::search
