/*
 * Checks the matchers of compiled filters: matches_entry on a path and its folder flag,
 * may_descend on whether a walk enters a folder, and matches_metadata on attributes, size and
 * times. Paths are compared ignoring ASCII case, prefixes only at a separator boundary. Times
 * count in whole seconds against strict bounds.
 */
#include <gtest/gtest.h>

#include "search/filters.h"

namespace kelvo::search {
namespace {

using platform::Metadata;

Filter row(std::string type, std::optional<std::string> value = std::nullopt) {
    return Filter{std::move(type), std::move(value), std::nullopt, std::nullopt};
}

CompiledFilters compile(const std::vector<Filter>& rows) {
    return compile_filters(rows);
}

// Converts Unix seconds into the tick scale of Metadata: ticks_at(0) is UNIX_EPOCH_TICKS, and
// ticks_at(5, 1) is one tick past five seconds after it.
constexpr std::int64_t ticks_at(std::int64_t unix_seconds, std::int64_t extra_ticks = 0) {
    return unix_seconds * platform::TICKS_PER_SECOND + platform::UNIX_EPOCH_TICKS + extra_ticks;
}

struct EntryCase {
    const char* path;
    bool is_folder;
    bool matches;
};

// Each failure names the path and marks folders, so the failing case can be told apart.
void expect_entries(const CompiledFilters& filters, std::initializer_list<EntryCase> cases) {
    for (const auto& c : cases)
        EXPECT_EQ(matches_entry(c.path, c.is_folder, filters), c.matches)
            << c.path << (c.is_folder ? " (folder)" : "");
}

void expect_descend(const CompiledFilters& filters,
                    std::initializer_list<std::pair<const char*, bool>> cases) {
    for (const auto& [folder, allowed] : cases)
        EXPECT_EQ(may_descend(folder, filters), allowed) << folder;
}

TEST(MatchEntry, NoFiltersPassEverything) {
    const CompiledFilters none = compile({});
    // Even an empty path matches, and default Metadata passes.
    expect_entries(none, {{"/", true, true}, {"/a/b.txt", false, true}, {"", false, true}});
    expect_descend(none, {{"/", true}, {"/proc", true}});
    EXPECT_TRUE(matches_metadata(Metadata{}, none));
}

TEST(MatchEntry, ExclusionsCoverTheFolderAndEverythingBelow) {
    const CompiledFilters f = compile({row("exclude_path_prefix", "/Data\n/srv/cache/")});
    // An exclusion covers its folder, whatever its ASCII case or trailing slash, and everything
    // below it, but only at a separator. /data2 and /data.old stay, and /srv, above /srv/cache, is
    // kept.
    expect_entries(f, {
                          {"/data", true, false},
                          {"/DATA/", true, false},
                          {"/data/sub/x.dll", false, false},
                          {"/srv/cache", true, false},
                          {"/data2", true, true},
                          {"/data.old", false, true},
                          {"/srv", true, true},
                      });
    // The walk is refused the excluded folder and its subfolders, while /database, sharing only
    // leading characters with /data, is entered.
    expect_descend(f, {{"/", true}, {"/data", false}, {"/data/sub", false}, {"/database", true}});
}

TEST(MatchEntry, RootExclusionCoversEveryAbsolutePath) {
    // "\" normalizes to "/", the root folder itself.
    const CompiledFilters f = compile({row("exclude_path_prefix", "\\")});
    // Even "//net/x", with two leading slashes, lies under the root.
    expect_entries(f,
                   {{"/", true, false}, {"/home/a.txt", false, false}, {"//net/x", true, false}});
    expect_descend(f, {{"/", false}, {"/home", false}});
}

TEST(MatchEntry, PathPrefixAndTheFoldersOnTheWayToIt) {
    const CompiledFilters f = compile({row("path_prefix", "/Data")});
    // An entry matches only at or below the prefix; "/" lies above it, so it fails here although
    // the walk passes through it.
    expect_entries(f, {
                          {"/data", true, true},
                          {"/data/f.txt", false, true},
                          {"/", true, false},
                          {"/database/f.txt", false, false},
                      });
    // Folders on the way to the prefix and inside it are entered, siblings are not; an empty path
    // is entered.
    expect_descend(f, {
                          {"/", true},
                          {"/data", true},
                          {"/data/sub", true},
                          {"/database", false},
                          {"/other", false},
                          {"", true},
                      });

    const CompiledFilters deep = compile({row("path_prefix", "/home/me/docs")});
    // Every ancestor of a deep prefix is entered, but /home/you branches away.
    expect_descend(deep, {{"/", true}, {"/home", true}, {"/home/me", true}, {"/home/you", false}});

    const CompiledFilters root = compile({row("path_prefix", "/")});
    expect_entries(root, {{"/", true, true}, {"/any/file", false, true}});
    expect_descend(root, {{"/any", true}});
}

TEST(MatchEntry, KindAndExtension) {
    const CompiledFilters files = compile({row("file_only")});
    expect_entries(files, {{"/d", true, false}, {"/d/f", false, true}});

    // Folders are never tested for their extension.
    const CompiledFilters folders = compile({row("folder_only"), row("extension", "txt")});
    // folder_only rejects the file x.txt despite its extension, and the folder x.pdf passes though
    // its extension is not txt.
    expect_entries(folders, {{"/d/x.pdf", true, true}, {"/d/x.txt", false, false}});

    // One extension, and one among many: a few are compared one by one, more are looked up.
    const CompiledFilters pdf = compile({row("extension", "pdf")});
    const CompiledFilters pdf_among_many = compile({row("extension", "doc,txt,pdf,md,rtf,odt")});
    // Both filters must give identical answers, whichever comparison each set uses.
    for (const CompiledFilters* filters : {&pdf, &pdf_among_many}) {
        // The extension comes from the last name, ignoring a trailing "/" or "/.", and starts at
        // its last dot. "..pdf" has one, while ".pdf" and "/" have none. An invalid byte before
        // the extension does not matter, one inside it fails, and a dot in a folder name does not
        // count.
        expect_entries(*filters, {
                                     {"/d/report.PDF", false, true},
                                     {"/d/..pdf", false, true},
                                     {"/d/.pdf", false, false},
                                     {"/d/README", false, false},
                                     {"/d/archive.tar.gz", false, false},
                                     {"/d/x.pdf/", false, true},
                                     {"/", false, false},
                                     {"/d/\xFFname.pdf", false, true},
                                     {"/d/name.pd\xFF", false, false},
                                     {"/d/name.pdfx", false, false},
                                     {"/d/name.pd", false, false},
                                     {"x.pdf", false, true},
                                     {".pdf", false, false},
                                     {"/d.pdf/name", false, false},
                                     {"/d/x.pdf/.", false, true},
                                 });
    }
    // Only the part after the last dot is compared, so "gz" matches archive.tar.gz.
    expect_entries(compile({row("extension", "gz")}), {{"/d/archive.tar.gz", false, true}});
    // A name ending in a dot has the extension ".", matched by a "." filter but not by pdf.
    expect_entries(compile({row("extension", ".")}), {{"/d/notes.", false, true}});
    expect_entries(pdf, {{"/d/notes.", false, false}});
}

TEST(MatchEntry, NameNeedlesFoldAsciiOnly) {
    const CompiledFilters rep = compile({row("name_contains", "REP")});
    // Needles are searched in the last path component only, ignoring ASCII case. "/" has no name,
    // and a name with an invalid UTF-8 byte fails even though it contains the needle.
    expect_entries(rep, {
                            {"/d/Report.txt", false, true},
                            {"/d/prep.txt", false, true},
                            {"/rep/other.txt", false, false},  // the folder is not the name
                            {"/", true, false},
                            {"/d/rep\xFF.txt", false, false},
                        });
    const CompiledFilters umlaut = compile({row("name_contains",
                                                "\xC3\xA4"
                                                "b")});
    // Only ASCII letters fold: the needle's lowercase ä does not meet the name's uppercase Ä,
    // while its b meets B.
    expect_entries(umlaut, {{"/d/\xC3\x84"
                             "B.txt",
                             false, false},
                            {"/d/x\xC3\xA4"
                             "B.txt",
                             false, true}});
    const CompiledFilters two = compile({row("name_contains", "a"), row("name_contains", "z")});
    // Every needle must be found; one alone is not enough.
    expect_entries(two, {{"/d/az", false, true}, {"/d/a", false, false}});
}

TEST(MatchEntry, PathNeedlesOnTheNormalizedPath) {
    const CompiledFilters f =
        compile({row("path_contains", "\\Projects\\"), row("path_contains", "src")});
    // "\Projects\" normalizes to "/projects", so myprojects fails; a path without src fails the
    // second needle.
    expect_entries(f, {
                          {"/home/PROJECTS/app/src/main.c", false, true},
                          {"/home/projects/app/lib", true, false},
                          {"/home/myprojects/src", true, false},
                      });
}

TEST(MatchMetadata, AttributesAndSizes) {
    auto with = [](std::uint32_t attributes, std::uint64_t size) {
        Metadata m;
        m.attributes = attributes;
        m.size = size;
        return m;
    };
    const CompiledFilters hidden = compile({row("hidden", "x")});
    // hidden and readonly each need their own attribute bit; the other bit does not stand in for
    // it.
    EXPECT_TRUE(matches_metadata(with(platform::FILE_ATTRIBUTE_HIDDEN, 0), hidden));
    EXPECT_FALSE(matches_metadata(with(platform::FILE_ATTRIBUTE_READONLY, 0), hidden));
    const CompiledFilters readonly = compile({row("readonly")});
    EXPECT_TRUE(matches_metadata(with(platform::FILE_ATTRIBUTE_READONLY, 0), readonly));
    EXPECT_FALSE(matches_metadata(with(platform::FILE_ATTRIBUTE_HIDDEN, 0), readonly));

    const CompiledFilters non_empty = compile({row("size_gt", "0")});
    const CompiledFilters empty_only = compile({row("size_lt", "1")});
    const Metadata empty_folder = with(platform::FILE_ATTRIBUTE_DIRECTORY, 0);
    // Size bounds are strict and apply to folders too: size_gt 0 rejects an empty folder, size_lt
    // 1 accepts it, and the largest 64-bit size still passes size_gt.
    EXPECT_FALSE(matches_metadata(empty_folder, non_empty));
    EXPECT_TRUE(matches_metadata(empty_folder, empty_only));
    EXPECT_TRUE(matches_metadata(with(0, 1), non_empty));
    EXPECT_FALSE(matches_metadata(with(0, 1), empty_only));
    EXPECT_TRUE(matches_metadata(with(0, UINT64_MAX), non_empty));
}

TEST(MatchMetadata, TimesAreWholeSecondsWithStrictBounds) {
    const std::int64_t bound = day_start({2024, 1, 5});
    const CompiledFilters after = compile({row("modified_after", "2024-01-05")});
    auto written = [](std::int64_t ticks) {
        Metadata m;
        m.last_write_time = ticks;
        return m;
    };
    // A time at the bound fails, and 0.9 s after it still fails because ticks are cut to whole
    // seconds; one whole second after passes.
    EXPECT_FALSE(matches_metadata(written(ticks_at(bound)), after));
    EXPECT_FALSE(matches_metadata(written(ticks_at(bound, 9'000'000)), after));
    EXPECT_TRUE(matches_metadata(written(ticks_at(bound + 1)), after));

    // Half a second before 1970 truncates to 0, one and a half to -1.
    const CompiledFilters before_epoch = compile({row("modified_before", "1970-01-01")});
    EXPECT_FALSE(matches_metadata(written(ticks_at(0, -5'000'000)), before_epoch));
    // Truncation goes toward zero: -0.5 s becomes 0, which is not before the 1970-01-01 bound,
    // while -1.5 s becomes -1, which is.
    EXPECT_TRUE(matches_metadata(written(ticks_at(0, -15'000'000)), before_epoch));

    const CompiledFilters crossed =
        compile({row("modified_after", "2024-02-01"), row("modified_before", "2024-01-01")});
    // After Feb 1 together with before Jan 1 leaves no time that can match.
    EXPECT_FALSE(matches_metadata(written(ticks_at(day_start({2024, 1, 15}))), crossed));

    // Each pair of bounds looks only at its own time.
    Metadata m;
    // Last write at 1970 and creation ten seconds past the bound: only created_after and
    // modified_before hold.
    m.last_write_time = ticks_at(0);
    m.creation_time = ticks_at(bound + 10);
    EXPECT_TRUE(matches_metadata(m, compile({row("created_after", "2024-01-05")})));
    EXPECT_FALSE(matches_metadata(m, compile({row("modified_after", "2024-01-05")})));
    EXPECT_TRUE(matches_metadata(m, compile({row("modified_before", "2024-01-05")})));
    EXPECT_FALSE(matches_metadata(m, compile({row("created_before", "2024-01-05")})));
}

}  // namespace
}  // namespace kelvo::search
