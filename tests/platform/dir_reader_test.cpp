/*
 * Tests `DirReader` and the metadata helpers, which describe POSIX files with Windows-style
 * attribute flags and tick times. A file whose name starts with a dot is marked hidden, a 0444
 * file read-only, and links and mount points are marked as name surrogates rather than folders.
 * `read_all` drains a reader into a map keyed by name. Other tests check the time conversion, that
 * only the last name component decides hidden, that `detach` continues the listing in the same
 * order, and the errno values that `open` fails with.
 */
#include "platform/dir_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "platform/os_error.h"
#include "platform/stat.h"
#include "support/temp_tree.h"

namespace kelvo::platform {
namespace {

struct Seen {
    EntryType type;
    Metadata metadata;
};

// `next` answers an error, an empty value at the end of the listing, or an entry. Both an error
// and the end stop the loop, and an error also fails the EXPECT. If an entry's metadata fails, a
// default `Metadata` is stored, so the later checks still run.
std::map<std::string, Seen> read_all(DirReader& reader) {
    std::map<std::string, Seen> seen;
    for (;;) {
        auto next = reader.next();
        EXPECT_TRUE(next.has_value());
        if (!next || !*next) break;
        auto md = reader.metadata(**next);
        EXPECT_TRUE(md.has_value()) << (*next)->name;
        seen.emplace(std::string((*next)->name), Seen{(*next)->type, md.value_or(Metadata{})});
    }
    return seen;
}

TEST(DirReader, ListsEntriesWithTheirAttributes) {
    test::TempTree tree;
    tree.file("a.txt", "12345");
    tree.dir("sub");
    tree.file(".hidden");
    const std::string locked = tree.file("locked.txt", "x");
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    tree.symlink(tree.path("sub"), "link-to-sub");
    // This name contains the byte 0xFF, which is not valid UTF-8; it is still listed under its raw
    // bytes.
    tree.file("bad-\xFF-name");

    auto reader = DirReader::open(tree.root());
    ASSERT_TRUE(reader) << describe_os_error(reader.error());
    const auto seen = read_all(*reader);

    // The six entries are a.txt, sub, .hidden, locked.txt, link-to-sub and the 0xFF name.
    ASSERT_EQ(seen.size(), 6u);  // no "." or ".."
    const Seen& file = seen.at("a.txt");
    EXPECT_EQ(file.type, EntryType::file);
    EXPECT_EQ(file.metadata.size, 5u);
    // A plain, writable file with no leading dot carries no attribute bits.
    EXPECT_EQ(file.metadata.attributes, 0u);
    EXPECT_EQ(file.metadata.creation_time != 0, true);

    const Seen& sub = seen.at("sub");
    EXPECT_EQ(sub.type, EntryType::directory);
    EXPECT_TRUE(sub.metadata.is_directory());
    EXPECT_EQ(sub.metadata.size, 0u);

    EXPECT_TRUE(seen.at(".hidden").metadata.has(FILE_ATTRIBUTE_HIDDEN));
    EXPECT_TRUE(seen.at("locked.txt").metadata.has(FILE_ATTRIBUTE_READONLY));

    // The link is not followed: it is typed as a symlink, marked as a name surrogate, not reported
    // as a folder, and given size 0.
    const Seen& link = seen.at("link-to-sub");
    EXPECT_EQ(link.type, EntryType::symlink);
    EXPECT_TRUE(link.metadata.is_name_surrogate());
    EXPECT_FALSE(link.metadata.is_directory());
    EXPECT_EQ(link.metadata.size, 0u);

    EXPECT_EQ(seen.count("bad-\xFF-name"), 1u);
}

TEST(DirReader, TimesAreFileTimeTicks) {
    test::TempTree tree;
    const std::string f = tree.file("t");
    // Only the modification time, `times[1]`, is checked. 123,456,789 ns gives 1,234,567 ticks of
    // 100 ns, and the last 89 ns are dropped. Converting back yields whole seconds.
    const struct timespec times[2] = {{0, 0}, {1'700'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
    auto md = path_metadata(f, FollowLinks::no);
    ASSERT_TRUE(md);
    EXPECT_EQ(md->last_write_time, 1'700'000'000LL * 10'000'000 + 1'234'567 + UNIX_EPOCH_TICKS);
    EXPECT_EQ(unix_seconds_from_ticks(md->last_write_time), 1'700'000'000);
}

TEST(DirReader, HiddenComesFromTheLastNameOnly) {
    test::TempTree tree;
    tree.dir(".d");
    tree.file(".d/x");
    tree.dir("sub");
    tree.file("sub/.h");
    tree.file("plain");
    const UniqueFd root(::open(tree.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(root.valid());
    // The leading dot counts only in the last component: ".d/x" is not hidden, while ".d/" still
    // is. ".", ".." and "sub/.." are not hidden, even though they start with a dot.
    const std::pair<const char*, bool> cases[] = {
        {".d", true},     {".d/x", false}, {"sub/.h", true}, {".d/", true},
        {"plain", false}, {".", false},    {"..", false},    {"sub/..", false},
    };
    for (const auto& [name, hidden] : cases) {
        const auto md = metadata_at(root.get(), name, FollowLinks::no);
        ASSERT_TRUE(md) << name;
        EXPECT_EQ(md->has(FILE_ATTRIBUTE_HIDDEN), hidden) << name;
    }
}

TEST(DirReader, DetachKeepsTheRestOfTheListingInOrder) {
    test::TempTree tree;
    // 3000 names of about 45 bytes each make a long listing, so the detach after ten entries comes
    // early in it.
    for (int i = 0; i < 3000; ++i) tree.file("f" + std::to_string(i) + std::string(40, 'x'));

    auto whole = DirReader::open(tree.root());
    ASSERT_TRUE(whole);
    std::vector<std::string> expected;
    while (auto e = whole->next().value()) expected.emplace_back(e->name);

    auto reader = DirReader::open(tree.root());
    ASSERT_TRUE(reader);
    std::vector<std::string> got;
    for (int i = 0; i < 10; ++i) got.emplace_back(reader->next().value()->name);
    // After `detach` the reader reports that it is not open, yet it goes on with the same listing,
    // losing and repeating nothing, as the comparison with the full listing shows.
    ASSERT_TRUE(reader->detach());
    EXPECT_FALSE(reader->is_open());
    while (auto e = reader->next().value()) {
        got.emplace_back(e->name);
        if (got.size() == 20) {
            EXPECT_TRUE(reader->metadata(*e).has_value());  // by path now
        }
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(got.size(), 3000u);
}

TEST(DirReader, OpenFailsWithTheErrorNumber) {
    test::TempTree tree;
    const std::string f = tree.file("plain");
    const std::pair<std::string, int> cases[] = {
        {tree.path("missing"), ENOENT},
        {f, ENOTDIR},
        {tree.root() + std::string("\0x", 2), EINVAL},
    };
    for (const auto& [path, err] : cases) {
        auto r = DirReader::open(path);
        ASSERT_FALSE(r) << path;
        EXPECT_EQ(r.error(), err) << path;
    }
    // The message is the system's error text followed by "(os error N)".
    EXPECT_EQ(describe_os_error(ENOENT), "No such file or directory (os error 2)");
}

TEST(DirReader, MountRootBelowRootIsANameSurrogate) {
    // /proc is its own file system: listing "/" must mark it so that no walk enters it.
    auto reader = DirReader::open("/");
    ASSERT_TRUE(reader);
    bool found = false;
    while (auto e = reader->next().value()) {
        if (e->name != "proc") continue;
        found = true;
        auto md = reader->metadata(*e);
        ASSERT_TRUE(md);
        EXPECT_TRUE(md->is_name_surrogate());
        // The mount point is not reported as a folder in the listing, so a walk treats it as a
        // leaf.
        EXPECT_FALSE(md->is_directory());
    }
    EXPECT_TRUE(found);
    // Followed as a path, a mount point is a plain folder (it may be a search root).
    auto followed = path_metadata("/proc", FollowLinks::yes);
    ASSERT_TRUE(followed);
    EXPECT_TRUE(followed->is_directory());
}

}  // namespace
}  // namespace kelvo::platform
