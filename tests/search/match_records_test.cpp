#include "search/match_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvo::search {
namespace {

using platform::Metadata;

Metadata metadata(std::uint64_t size, std::int64_t seconds, bool folder = false) {
    Metadata m;
    m.size = size;
    m.last_write_time = platform::ticks_from_unix(seconds, 0);
    if (folder) m.attributes = platform::FILE_ATTRIBUTE_DIRECTORY;
    return m;
}

// What the page receives for each match is the record as the result of the whole search would
// write it, whether or not its texts need escaping or mending.
TEST(MatchRecords, EachRecordIsTheResultsJson) {
    const std::pair<std::string, Metadata> cases[] = {
        {"/data/a.txt", metadata(1536, 1704067200)},
        {"/data/sub", metadata(4096, -1, true)},
        {"/", metadata(0, 0, true)},
        {"/q/\"quoted\"\\name", metadata(1, 2)},
        {"/bad/\xFF.txt", metadata(3, 4)},
        {"/caf\xC3\xA9/x", metadata(5, 6)},
        {"/d/tab\there", metadata(7, 8)},
        {"/d/x/.", metadata(9, 10, true)},
    };
    MatchRecords records;
    for (const auto& [path, md] : cases) records.add(path, md);
    ASSERT_EQ(records.size(), std::size(cases));
    for (std::size_t i = 0; i < records.size(); ++i) {
        std::string expected;
        write_search_result(make_search_result(cases[i].first, cases[i].second), expected);
        EXPECT_EQ(records.record(i), expected) << cases[i].first;
    }
}

// The records `first`, `first + 1`, ... of a list, as the JSON array of their results.
std::string array_of(const std::vector<SearchResult>& results, std::size_t first,
                     std::size_t count) {
    std::string out;
    write_search_results(std::span(results).subspan(first, count), out);
    return out;
}

TEST(MatchRecords, CutJoinedAndWrittenInPartsKeepTheirOrder) {
    std::vector<SearchResult> results;
    MatchRecords first, second;
    for (int i = 0; i < 7; ++i) {
        const std::string path = "/d/f" + std::to_string(i);
        results.push_back(make_search_result(path, metadata(i, i)));
        (i < 4 ? first : second).add(path, metadata(i, i));
    }
    first.append(std::move(second));
    EXPECT_TRUE(second.empty());
    ASSERT_EQ(first.size(), 7u);

    for (const auto& [from, count] : {std::pair{0u, 7u}, {0u, 0u}, {2u, 3u}, {6u, 1u}}) {
        std::string out = "x";
        first.write_array(out, from, count);
        EXPECT_EQ(out, "x" + array_of(results, from, count)) << from << "+" << count;
        EXPECT_EQ(first.array_bytes(from, count), out.size() - 1) << from << "+" << count;
    }

    first.keep_first(3);
    std::string out;
    first.write_array(out);
    EXPECT_EQ(out, array_of(results, 0, 3));
    first.keep_first(5);  // more than it holds: nothing changes
    EXPECT_EQ(first.size(), 3u);

    MatchRecords empty;
    empty.append(std::move(first));
    EXPECT_EQ(empty.size(), 3u);
}

}  // namespace
}  // namespace kelvo::search
