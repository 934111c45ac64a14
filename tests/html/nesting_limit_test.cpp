#include "services/html/nesting_limit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/real_pages.h"

namespace quorvane {
namespace {

std::string repeated(std::string_view piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

TEST(LimitNesting, LeavesMarkupWithinTheLimitAsItIs) {
    const std::string html =
        "<!DOCTYPE html><html><head><title><div><div></title>"
        "<script>if (a<b) document.write('<div><div><div>');</script></head><body>"
        "<!-- <div><div><div> --><div title='a > b' data-x=\"<div>\"><div><div/>"
        "<svg><g/><g/><g/><g/></svg><br><br><p><p><li><li><img><img></div></div>"
        "<textarea><div><div><div></TEXTAREA>a < b <? pi ?> </body>";
    EXPECT_EQ(limit_nesting(html, 4), html);
}

TEST(LimitNesting, DropsTagsBeyondTheLimitWithTheirEndTagsAndKeepsTheText) {
    EXPECT_EQ(limit_nesting("<div>1<div>2<span>3<b>4</b>5</span>6</div>7</div>8", 2),
              "<div>1<div>23456</div>7</div>8");
    EXPECT_EQ(limit_nesting(repeated("<div>x", 5) + repeated("</div>", 5), 3),
              repeated("<div>x", 3) + "xx" + repeated("</div>", 3));
    // Unclosed elements beyond the limit are dropped too, whatever else follows.
    EXPECT_EQ(limit_nesting("<b><i><u>a</b>b<s>c", 2), "<b><i>a</b>b<s>c");
    // A formatting element closed by its container's end tag counts until its own end tag.
    EXPECT_EQ(limit_nesting("<div><b></div><div><i></div><u>x</u></i><u>y", 2),
              "<div><b></div><div></div><u>x</u><u>y");
}

std::string file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(LimitNesting, ChangesNoFakeWebPage) {
    int pages = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             std::filesystem::path(QUORVANE_SOURCE_DIR) / "tests/fakeweb/pages")) {
        if (entry.path().extension() == ".html") {
            const std::string bytes = file_bytes(entry.path());
            EXPECT_EQ(limit_nesting(bytes, MAX_NESTING_DEPTH), bytes) << entry.path();
            ++pages;
        }
    }
    EXPECT_GT(pages, 0);
}

TEST(LimitNesting, ChangesNoRealPage) {
    QUORVANE_REQUIRE_REAL_PAGES();
    for (const auto& path : testing::real_page_files()) {
        const std::string bytes = file_bytes(path);
        EXPECT_EQ(limit_nesting(bytes, MAX_NESTING_DEPTH), bytes) << path;
    }
}

}  // namespace
}  // namespace quorvane
