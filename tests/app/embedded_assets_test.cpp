/*
 * Checks the compiled-in asset table: page_path_for maps a URL path to a page path,
 * EmbeddedAssets::find looks that path up exactly, and load decompresses the entry's bytes,
 * failing when they are cut short or do not match the stored size. serve chains the three, and the
 * last test checks content_type_for_path by file extension.
 */
#include "app/embedded_assets.h"

#include <gtest/gtest.h>

#include "app/content_type.h"

namespace kelvo {
namespace {

// Two files as tools/embed-assets compresses them.
constexpr char JS_FILE[] = "\217\006\200console.log(1)\003";
constexpr char INDEX_FILE[] = "\037#\000\370%_x\350z\220B8\021F3\200\201\012\3168\255\003K";
// Each entry holds its page path, its compressed bytes with their length, and its decompressed
// size: 14 is the length of "console.log(1)" and 36 that of the page text the first test expects;
// both pages share one compressed body.
constexpr EmbeddedAsset ENTRIES[] = {
    {"/_app/a.js", {JS_FILE, 18}, 14},
    {"/index.html", {INDEX_FILE, 23}, 36},
    {"/preview.html", {INDEX_FILE, 23}, 36},
};
constexpr EmbeddedAssets ASSETS{ENTRIES};

// A missing entry gives the "<not found>" marker; value() throws when a found entry fails to load,
// which fails the test.
std::string serve(std::string_view url_path) {
    const auto* asset = ASSETS.find(page_path_for(url_path));
    if (asset == nullptr) return "<not found>";
    return ASSETS.load(*asset).value();
}

// "/" and "/preview" reach "/index.html" and "/preview.html" only through page_path_for, as the
// table has no entry for either.
TEST(EmbeddedAssets, RootAndIndexGiveTheSameDecompressedBytes) {
    EXPECT_EQ(serve("/"), "<!doctype html><title>t</title>hello");
    EXPECT_EQ(serve("/index.html"), serve("/"));
    EXPECT_EQ(serve("/_app/a.js"), "console.log(1)");
    EXPECT_EQ(serve("/preview"), serve("/preview.html"));
}

TEST(EmbeddedAssets, LookupIsExact) {
    // After mapping, lookup does no case folding, slash trimming or query stripping, so each of
    // these misses.
    for (const char* path : {"/Index.html", "index.html", "/index.html/", "/index", "", "/_app",
                             "/_app/a.js?x", "//index.html", "/preview/", "/Preview"}) {
        EXPECT_EQ(serve(path), "<not found>") << path;
    }
}

TEST(EmbeddedAssets, CorruptStreamIsAnErrorNotGarbage) {
    // Cut to 10 of its 18 bytes the stream cannot be decompressed; with all 18 bytes but a stated
    // size of 20 instead of 14 the load is refused too.
    constexpr EmbeddedAsset broken{"/x.js", {JS_FILE, 10}, 14};
    EXPECT_FALSE(ASSETS.load(broken).has_value());
    constexpr EmbeddedAsset wrong_size{"/x.js", {JS_FILE, 18}, 20};
    EXPECT_FALSE(ASSETS.load(wrong_size).has_value());
}

TEST(ContentType, ByKind) {
    struct Case {
        const char* path;
        const char* type;
    };
    const Case cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/_app/immutable/entry/start.82pQyMfK.js", "text/javascript; charset=utf-8"},
        {"/_app/immutable/assets/0.e-D1zmlt.css", "text/css; charset=utf-8"},
        {"/_app/version.json", "application/json"},
        {"/favicon.png", "image/png"},
        {"/vite.svg", "image/svg+xml"},
        {"/home/u/Photo.JPG", "image/jpeg"},
        {"/home/u/clip.webm", "video/webm"},
        {"/home/u/README", "application/octet-stream"},
        {"/home/u.d/README", "application/octet-stream"},
        {"/home/u/archive.tar.gz", "application/octet-stream"},
    };
    // The type follows the last extension in any case ("JPG"); a dot in a folder name is not an
    // extension, and ".gz", like no extension, falls to application/octet-stream.
    for (const auto& c : cases) EXPECT_EQ(content_type_for_path(c.path), c.type) << c.path;
}

}  // namespace
}  // namespace kelvo
