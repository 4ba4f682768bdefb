/*
 * Tests how make_search_result turns a path and platform Metadata into a SearchResult, and how the
 * JSON writers render results. The first tests check the derived fields: modified seconds from
 * write-time ticks, the name from the path's last component, and is_dir from attributes and
 * reparse tag. The later tests check write_search_results, write_search_result, write_size_entry
 * and json::append_json_string byte for byte, including escaping and the replacement of invalid
 * UTF-8. file_written_at builds the Metadata that the time and size cases need.
 */
#include "search/result.h"

#include <gtest/gtest.h>

#include <limits>

#include "json/json_writer.h"

namespace kelvo::search {
namespace {

using platform::Metadata;

// Sets only write time and size; every other field stays as Metadata default-constructs it.
Metadata file_written_at(std::int64_t ticks, std::uint64_t size = 0) {
    Metadata m;
    m.last_write_time = ticks;
    m.size = size;
    return m;
}

TEST(SearchResult, ModifiedTruncatesTowardZero) {
    // Ticks count 10,000,000 per second, since epoch + 15,000,000 gives "1". Seconds are truncated
    // toward zero, not floored: epoch - 5,000,000 is -0.5 s and gives "0", and epoch - 15,000,000
    // is -1.5 s and gives "-1". Tick 0 lies 11,644,473,600 seconds before the epoch.
    const std::int64_t epoch = platform::UNIX_EPOCH_TICKS;
    // The INT64_MIN cases expect the exact truncated value although the tick difference overflows:
    // INT64_MIN is about -922,337,203,685.48 s, and minus 11,644,473,600 s that gives
    // -933,981,677,285.48, truncated to -933981677285. INT64_MIN + epoch - 1 is one tick below
    // INT64_MIN from the epoch and still truncates to -922337203685.
    const std::pair<std::int64_t, std::string> cases[] = {
        {epoch, "0"},
        {epoch + 15'000'000, "1"},
        {epoch - 5'000'000, "0"},
        {epoch - 10'000'000, "-1"},
        {epoch - 15'000'000, "-1"},
        {epoch + 19'999'999, "1"},
        {0, "-11644473600"},
        // Far before the epoch, where the difference no longer fits in 64 bits.
        {std::numeric_limits<std::int64_t>::min(), "-933981677285"},
        {std::numeric_limits<std::int64_t>::min() + epoch - 1, "-922337203685"},
        {std::numeric_limits<std::int64_t>::min() + epoch, "-922337203685"},
    };
    for (const auto& [ticks, text] : cases) {
        EXPECT_EQ(make_search_result("/d/f", file_written_at(ticks)).modified, text) << ticks;
    }
}

// The name is the last component, with a trailing separator ignored and a final "." standing for
// the folder before it. "/data/.." and "/" give an empty name, and in each of these cases the path
// comes back unchanged.
TEST(SearchResult, NameAndPathFromThePath) {
    struct Case {
        std::string path, name;
    };
    const Case cases[] = {
        {"/", ""},        {"/data/", "data"},       {"/data/.", "data"},
        {"/data/..", ""}, {"/data/a.txt", "a.txt"}, {"rel", "rel"},
        {"", ""},
    };
    for (const auto& c : cases) {
        const SearchResult r = make_search_result(c.path, Metadata{});
        EXPECT_EQ(r.name, c.name) << c.path;
        EXPECT_EQ(r.path, c.path);
    }
    // Each invalid byte in path becomes EF BF BD, the UTF-8 replacement character. A name holding
    // an invalid byte comes out empty, while an invalid byte only in a folder above leaves the
    // name intact.
    const SearchResult bad = make_search_result("/d\xFF/n\xFF.txt", Metadata{});
    EXPECT_EQ(bad.name, "");
    EXPECT_EQ(bad.path, "/d\xEF\xBF\xBD/n\xEF\xBF\xBD.txt");
    EXPECT_EQ(make_search_result("/d\xFF/n.txt", Metadata{}).name, "n.txt");
}

// is_dir follows the directory attribute, except that a reparse point tagged as a symbolic link is
// not a folder. A reparse point with another tag stays a folder, and the size is passed through
// even for folders.
TEST(SearchResult, IsDirFollowsAttributesAndNameSurrogates) {
    Metadata dir;
    dir.attributes = platform::FILE_ATTRIBUTE_DIRECTORY;
    dir.size = 4096;  // kept as reported
    Metadata link = dir;
    link.attributes |= platform::FILE_ATTRIBUTE_REPARSE_POINT;
    link.reparse_tag = platform::IO_REPARSE_TAG_SYMLINK;
    Metadata other_reparse = dir;
    other_reparse.attributes |= platform::FILE_ATTRIBUTE_REPARSE_POINT;
    other_reparse.reparse_tag = 0x80000017;
    EXPECT_TRUE(make_search_result("/d", dir).is_dir);
    EXPECT_EQ(make_search_result("/d", dir).size, 4096u);
    EXPECT_FALSE(make_search_result("/d", link).is_dir);
    EXPECT_TRUE(make_search_result("/d", other_reparse).is_dir);
}

// An empty list writes "[]". Records are comma-separated objects with the fields in the order
// name, path, is_dir, size, modified, and no spaces.
TEST(SearchResultJson, CompactWithExactEscaping) {
    std::string out;
    write_search_results({}, out);
    EXPECT_EQ(out, "[]");

    // 1704067200 seconds past the epoch, in ticks, so modified must read back exactly as
    // "1704067200".
    const std::int64_t t2024 = 1704067200LL * 10'000'000 + platform::UNIX_EPOCH_TICKS;
    const SearchResult a = make_search_result("/data/a.txt", file_written_at(t2024, 1536));
    SearchResult b{"q\"\\\b\t\n\f\r\x01\x1f/\x7f\xC3\xA9", "p", true, 18446744073709551615u, "-1"};
    // An empty name must still be written as an empty quoted string.
    const SearchResult root{"", "/", true, 0, "0"};
    out.clear();
    const SearchResult all[] = {a, b, root};
    write_search_results(all, out);
    EXPECT_EQ(out,
              "[{\"name\":\"a.txt\",\"path\":\"/data/a.txt\",\"is_dir\":false,\"size\":1536,"
              "\"modified\":\"1704067200\"},"
              "{\"name\":\"q\\\"\\\\\\b\\t\\n\\f\\r\\u0001\\u001f/\x7f\xC3\xA9\",\"path\":\"p\","
              "\"is_dir\":true,\"size\":18446744073709551615,\"modified\":\"-1\"},"
              "{\"name\":\"\",\"path\":\"/\",\"is_dir\":true,\"size\":0,\"modified\":\"0\"}]");
}

// write_search_result appends. Writing each record after earlier text must give the same bytes as
// writing it alone, so nothing may depend on the output starting empty. Names of 0 to 39 bytes
// make each record a different length.
TEST(SearchResultJson, RecordsAppendedToAGrowingTextAreWrittenWhole) {
    std::string together = "[";
    std::string apart;
    for (int i = 0; i < 40; ++i) {
        const SearchResult r =
            make_search_result("/d/" + std::string(i, 'n'), file_written_at(0, i));
        write_search_result(r, together);
        std::string alone;
        write_search_result(r, alone);
        apart += alone;
    }
    EXPECT_EQ(together, "[" + apart);
}

// A lone 0xFF is not valid UTF-8 and is replaced, never copied through.
TEST(SearchResultJson, InvalidUtf8NeverReachesTheOutput) {
    std::string out;
    json::append_json_string(out, "a\xFF");
    EXPECT_EQ(out, "\"a\xEF\xBF\xBD\"");
}

TEST(SearchResultJson, OneByteThatNeedsCareAmongPlainText) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"ab", "ab"},
        {" ~\x7f", " ~\x7f"},
        {"a\"b", "a\\\"b"},
        {"a\\b", "a\\\\b"},
        {"a\x1f", "a\\u001f"},
        {std::string_view("a\0b", 3), "a\\u0000b"},
        {"a\xC3\xA9", "a\xC3\xA9"},
        {"a\xC3", "a\xEF\xBF\xBD"},
    };
    for (const auto& [text, written] : cases) {
        std::string out;
        json::append_json_string(out, text);
        EXPECT_EQ(out, "\"" + std::string(written) + "\"") << text;
    }
    // Text is looked at sixteen or eight bytes at a time: the byte must be caught at every
    // place of a block or a word, in texts of every length around theirs.
    const std::string plain = "0123456789abcdefghijklmnopqrst";
    for (const auto& [text, written] : cases) {
        // plain has 30 bytes, so each case is tried at every offset from 0 to 30 in inputs of up
        // to 30 plain bytes plus the case. That crosses both one and two 16-byte blocks.
        for (std::size_t length = 0; length <= plain.size(); ++length) {
            for (std::size_t at = 0; at <= length; ++at) {
                const std::string before = plain.substr(0, at);
                const std::string after = plain.substr(at, length - at);
                std::string out;
                json::append_json_string(out, before + std::string(text) + after);
                EXPECT_EQ(out, "\"" + before + std::string(written) + after + "\"")
                    << length << " " << at;
            }
        }
    }
}

// A true third argument marks the entry as first and omits the leading comma. The default adds
// one. Only the text is compared, so the repeated key is irrelevant.
TEST(SearchResultJson, SizeEntryTakesACommaUnlessFirst) {
    std::string out = "{";
    write_size_entry(out, 7, true);
    write_size_entry(out, 0);
    EXPECT_EQ(out, "{\"size\":7,\"size\":0");
}

}  // namespace
}  // namespace kelvo::search
