#include "services/html/nesting_limit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/gumbo_depth.h"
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

using testing::parse_depth;

// The page that the parser is given: the limited copy, or the page itself when it came through
// unchanged. A copy is made only of a page that changes.
std::string limited_page(const std::string& page, std::size_t max_depth) {
    const std::optional<std::string> copy = limit_nesting(page, max_depth);
    EXPECT_NE(copy, page) << "an unchanged page is copied: " << page.substr(0, 60);
    return copy.value_or(page);
}

std::size_t parsed_depth(std::string_view html) {
    return parse_depth(html).depth;
}

TEST(LimitNesting, LeavesMarkupWithinTheLimitAsItIs) {
    const std::string html =
        "<!DOCTYPE html><html><head><title><div><div></title>"
        "<script>if (a<b) document.write('<div><div><div>');</script></head><body>"
        "<!-- <div><div><div> --><div title='a > b' data-x=\"<div>\"><div><div/>"
        "<svg><g/><g/><g/><g/></svg><br><br><p><p><li><li><img><img></div></div>"
        "<textarea><div><div><div></TEXTAREA>a < b <? pi ?> </body>";
    EXPECT_EQ(limit_nesting(html, 4), std::nullopt);
}

TEST(LimitNesting, DropsTagsBeyondTheLimitWithTheirEndTagsAndKeepsTheText) {
    EXPECT_EQ(limited_page("<div>1<div>2<span>3<b>4</b>5</span>6</div>7</div>8", 2),
              "<div>1<div>23456</div>7</div>8");
    EXPECT_EQ(limited_page(repeated("<div>x", 5) + repeated("</div>", 5), 3),
              repeated("<div>x", 3) + "xx" + repeated("</div>", 3));
    // Unclosed elements beyond the limit are dropped too, whatever else follows.
    EXPECT_EQ(limited_page("<b><i><u>a</b>b<s>c", 2), "<b><i>a</b>b<s>c");
    // A formatting element closed by its container's end tag counts until its own end tag.
    EXPECT_EQ(limited_page("<div><b></div><div><i></div><u>x</u></i><u>y", 2),
              "<div><b></div><div></div><u>x</u><u>y");
    // A '<' of the text before a tag left out never starts a tag with the text after it.
    EXPECT_EQ(limited_page("<div><<span>i>x<</span>b>y</div>", 1),
              "<div><<!---->i>x<<!---->b>y</div>");
    EXPECT_LE(parsed_depth(limited_page(repeated("<<div>div>", 40), 8)), 8u);
}

// The flattened depth applies to pages that go beyond the limit only: a page within it comes
// through as limit_nesting leaves it, with the mends that keep gumbo from aborting.
TEST(LimitNesting, FlattensOnlyAPageThatGoesDeeperThanTheLimit) {
    const std::string within = repeated("<div>x", 10);
    EXPECT_EQ(limit_nesting(within, 16, 4), std::nullopt);
    for (const char* mend :
         {"<table><math><mtext><![CDATA[x]]> y", "<table><svg><select><title><div></title>"}) {
        const std::string mended = within + mend;
        ASSERT_NE(limit_nesting(mended, 16), std::nullopt) << mend;
        EXPECT_EQ(limit_nesting(mended, 16, 4), limit_nesting(mended, 16)) << mend;
    }
    const std::string deeper = repeated("<div>x", 20);
    EXPECT_EQ(limit_nesting(deeper, 16, 4), limit_nesting(deeper, 4));
    EXPECT_LE(parsed_depth(*limit_nesting(deeper, 16, 4)), 4u);
}

// Formatting elements left unclosed in table cells, paragraphs and list items: the parser
// forgets them at the end of each cell and keeps at most three identical ones otherwise, so
// the tree stays shallow however many there are.
TEST(LimitNesting, ChangesNoPageOfUnclosedFormattingElements) {
    const std::string listing =
        "<div><div><span><a href='/itm/1'>Yaesu FT-817</a> 350 €</span></div></div>";
    const std::vector<std::string> pages = {
        "<table>" + repeated("<tr><td><b>x</td><td><font color=red>y</td>", 600) + "</table>" +
            listing,
        repeated("<p><b>x</p>", 600) + listing,
        "<ul>" + repeated("<li><i>x</li>", 600) + "</ul>" + listing,
        repeated("<div><b><i>x</div>", 600) + listing,
    };
    for (const std::string& page : pages) {
        ASSERT_LE(parsed_depth(page), MAX_NESTING_DEPTH);
        EXPECT_EQ(limit_nesting(page, MAX_NESTING_DEPTH), std::nullopt) << page.substr(0, 60);
    }
}

// Markup that the tokenizer reads otherwise than a plain tag scanner would.
TEST(LimitNesting, ReadsMarkupAsTheTokenizerDoes) {
    constexpr std::size_t cap = 8;
    const std::string deep = repeated("<div>", 40) + "x";
    // What hides deep nesting from a plain scanner: each must be flattened.
    const std::vector<std::string> hiding = {
        "<svg><title></svg>" + deep + "</title>",
        "<math><style></math>" + deep + "</style>",
        "<head><noscript>" + deep + "</noscript></head>",
        "<!-- a --!>" + deep + "-->",
        "<div a=b=\"c>" + deep + "<p title=\"d\">",
        "<div =\"c>" + deep + "<p title=\"d\">",
        "<div a=\"b\"c=\"d>" + deep + "\">",
        "<!-->" + deep,
        "<!--->" + deep,
        "<script></scriptx>" + deep,
    };
    for (const std::string& page : hiding) {
        EXPECT_LE(parsed_depth(limited_page(page, cap)), cap + NESTING_MARGIN) << page;
    }
    // What only looks deep: each must come through as it is.
    const std::vector<std::string> shallow = {
        "<script><!--<script></script>" + deep + "--></script>",
        "<svg><![CDATA[ > " + deep + "]]></svg>",
        "<svg><desc><style>" + deep + "</style></desc></svg>",
        "<textarea>" + deep + "</TEXTAREA >",
        "<select>" + deep + "</select>",
        "<table>" + repeated("<td>", 40) + "</table>",
        "<plaintext>" + deep,
        "<title>" + deep + "</title>",
    };
    for (const std::string& page : shallow) {
        ASSERT_LE(parsed_depth(page), cap) << page;
        EXPECT_EQ(limit_nesting(page, cap), std::nullopt) << page;
    }
}

// A frameset takes the place of the body before the body is inserted, and in it while nothing
// but a few tags has gone into it; then only framesets nest: the parser ignores every other tag
// there, and the tokenizer reads on.
TEST(LimitNesting, LimitsFramesetsThatReplaceTheBody) {
    constexpr std::size_t cap = 8;
    const std::string framesets = repeated("<frameset>", 40) + "<frame src=a>";
    const std::vector<std::string> deep = {
        framesets,
        "<div><b><a href='/itm/1'>" + framesets,
        "<head><noscript>" + framesets,
        "<math><mi>" + framesets,
        "<input type=HIDDEN><p></body>" + framesets,
        "<frameset><script>" + framesets + "</script>",
        "<frameset><title>" + framesets + "</title>",
        "<template>x</template>" + framesets,
    };
    for (const std::string& page : deep) {
        ASSERT_GT(parsed_depth(page), 40u) << page.substr(0, 40);
        EXPECT_LE(parsed_depth(limited_page(page, cap)), cap + NESTING_MARGIN)
            << page.substr(0, 40);
    }
    // Where the body stays, the parser ignores framesets; after the outermost one nothing opens.
    const std::vector<std::string> shallow = {
        "x" + framesets,
        "<li>" + framesets,
        "<input>" + framesets,
        "<body>" + framesets,
        "<table>" + framesets,
        "<template>" + framesets,
        "<template></template><div>" + framesets,
        "<svg><g/></svg>x" + framesets,
        "<frameset></frameset>" + framesets,
        "<frameset><noframes>" + framesets + "</noframes></frameset>",
    };
    for (const std::string& page : shallow) {
        ASSERT_LE(parsed_depth(page), cap) << page.substr(0, 40);
        EXPECT_EQ(limit_nesting(page, cap), std::nullopt) << page.substr(0, 40);
    }
}

// Ruby annotations close the open ones only where a ruby is in scope; elsewhere they nest.
TEST(LimitNesting, ClosesRubyAnnotationsOnlyWithinARuby) {
    constexpr std::size_t cap = 8;
    for (const std::string& page :
         {repeated("<rt><rp>x", 20), "<ruby><table><td>" + repeated("<rb><rt>x", 20)}) {
        ASSERT_GE(parsed_depth(page), 40u) << page.substr(0, 40);
        EXPECT_LE(parsed_depth(limited_page(page, cap)), cap + NESTING_MARGIN)
            << page.substr(0, 40);
    }
    for (const std::string& page : {"<ruby>" + repeated("<rb>x<rt>y<rtc>z<rp>w", 40),
                                    "<ruby>" + repeated("<rtc><p><rb>x", 40),
                                    "<ruby><div>" + repeated("<li><rb>x<rt>y", 40)}) {
        ASSERT_LE(parsed_depth(page), cap) << page.substr(0, 40);
        EXPECT_EQ(limit_nesting(page, cap), std::nullopt) << page.substr(0, 40);
    }
}

// gumbo matches an SVG or MathML end tag with an open element by their names as written: an
// end tag of a name it does not know closes only its namesake, and one with attributes none.
TEST(LimitNesting, MatchesForeignEndTagsByTheirNamesAsWritten) {
    constexpr std::size_t cap = 8;
    const std::string deep = "<svg>" + repeated("<g></g x>", 40);
    ASSERT_GT(parsed_depth(deep), 40u);
    EXPECT_LE(parsed_depth(limited_page(deep, cap)), cap + NESTING_MARGIN);
    for (const std::string& page : {"<x-t><x-l><math><x-y></x-t>" + repeated("<section>", 7),
                                    "<svg>" + repeated("<G></g>", 40)}) {
        ASSERT_LE(parsed_depth(page), cap) << page;
        EXPECT_EQ(limit_nesting(page, cap), std::nullopt) << page;
    }
}

// Markup on which gumbo 0.10.1 fails an assertion and aborts the process: the text of a CDATA
// section at an SVG or MathML integration point in a table (an empty comment after the section
// avoids it), and an SVG element named select, which it takes for an HTML one (it is left out).
TEST(LimitNesting, KeepsPagesFromAbortingTheParser) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<table><math><mtext><![CDATA[x]]> y", "<table><math><mtext><![CDATA[x]]><!----> y"},
        {"<table><svg><desc><![CDATA[x]]></x>y", "<table><svg><desc><![CDATA[x]]><!----></x>y"},
        {"<table><svg><select><title><div></title><select><caption>",
         "<table><svg><title><div></title><select><caption>"},
    };
    for (const auto& [page, expected] : cases) {
        const std::string limited = limited_page(page, MAX_NESTING_DEPTH);
        EXPECT_EQ(limited, expected);
        EXPECT_LE(parsed_depth(limited), 4u);
    }
    const std::string outside_table = "<svg><desc><![CDATA[x]]>y";
    EXPECT_EQ(limit_nesting(outside_table, MAX_NESTING_DEPTH), std::nullopt);
}

// Random pages mixing the constructs that matter to the parser's depth.
std::string generated_page(std::mt19937& random) {
    static const std::vector<std::string> PIECES = {
        "<div>",
        "<div>",
        "<div>",
        "<span>",
        "<span>",
        "</div>",
        "</div>",
        "</span>",
        "<p>",
        "</p>",
        "<ul>",
        "<li>",
        "</li>",
        "</ul>",
        "<dl><dt>",
        "<dd>",
        "<b>",
        "<b>",
        "</b>",
        "<i>",
        "</i>",
        "<font color=red>",
        "<font size=2>",
        "</font>",
        "<a href='/itm/1'>",
        "</a>",
        "<nobr>",
        "<em>",
        "</em>",
        "<table>",
        "</table>",
        "<tr>",
        "<td>",
        "</td>",
        "<th>",
        "<tbody>",
        "<caption>",
        "</caption>",
        "<colgroup><col>",
        "<select>",
        "<option>",
        "</select>",
        "<button>",
        "</button>",
        "<form>",
        "</form>",
        "<h2>",
        "</h2>",
        "<object>",
        "</object>",
        "<noscript>",
        "</noscript>",
        "<svg>",
        "</svg>",
        "<math>",
        "</math>",
        "<g>",
        "</g>",
        "<foreignObject>",
        "<desc>",
        "<mi>",
        "<mtext>",
        "<x-card>",
        "</x-card>",
        "<center>",
        "<pre>",
        "<ruby><rt>",
        "<head>",
        "<body>",
        "</body>",
        "<br>",
        "<img src=a>",
        "<hr>",
        "<input>",
        "<svg/>",
        "<g/>",
        "<div/>",
        "x",
        "x",
        "x",
        " ",
        "\n",
        "12 €",
        "a < b",
        "&amp;",
        "<script>if (a<b) '<div>'</script>",
        "<script><!--<script></script><div>--></script>",
        "<style><div></style>",
        "<title><div></title>",
        "<textarea><div></textarea>",
        "<xmp><div></xmp>",
        "<iframe><div></iframe>",
        "<noembed><div></noembed>",
        "<!-- <div> -->",
        "<!-- a --!><div>",
        "<!--><div>",
        "<? <div> ?>",
        "<!x <div>>",
        "</ x>",
        "</>",
        "<div a=b\"c>",
        "<div title=\"a>b\">",
        "<div a='x\"y'>",
        "<div =\"x>y\">",
        "<div a=b/>",
        "<![CDATA[<div>]]>",
        "<style>",
        "<title>",
        "</style>",
        "</title>",
        "<b class=1>",
        "<b class=2>",
        "<i id=x>",
    };
    std::string page = random() % 2 == 0 ? "<!DOCTYPE html>" : "";
    const std::size_t pieces = 50 + random() % 400;
    for (std::size_t i = 0; i < pieces; ++i) {
        page += PIECES[random() % PIECES.size()];
    }
    if (random() % 20 == 0) {
        page += "<plaintext><div><div>";
    }
    return page;
}

TEST(LimitNesting, AgreesWithTheParserOnGeneratedPages) {
    constexpr std::size_t cap = 12;
    std::mt19937 random(20261221);
    int within = 0;
    int beyond = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string page = generated_page(random);
        // Without a limit, the pre-scan changes only what would make gumbo abort.
        const std::string reference = limited_page(page, std::numeric_limits<std::size_t>::max());
        if (page.find("CDATA") == std::string::npos && page.find("<select>") == std::string::npos) {
            ASSERT_EQ(reference, page);
        }
        const auto [depth, lifted] = parse_depth(reference);
        const std::string limited = limited_page(page, cap);
        // The pre-scan decides as each element opens: an element that the adoption agency
        // later lifts into the cap was opened beyond it.
        if (depth <= cap && !lifted) {
            ++within;
            EXPECT_EQ(limited, reference) << "page " << i << " of depth " << depth << ": " << page;
        } else if (depth > cap) {
            ++beyond;
        }
        if (depth > cap || lifted) {
            EXPECT_LE(parsed_depth(limited), cap + NESTING_MARGIN) << "page " << i << ": " << page;
        }
        // A page that goes beyond the cap is flattened to a third of it; any other comes
        // through as above.
        const std::string flattened = limit_nesting(page, cap, cap / 3).value_or(page);
        if (depth <= cap && !lifted) {
            EXPECT_EQ(flattened, reference) << "page " << i << ": " << page;
        } else if (depth > cap + NESTING_MARGIN) {
            EXPECT_LE(parsed_depth(flattened), cap / 3 + NESTING_MARGIN)
                << "page " << i << ": " << page;
        }
    }
    EXPECT_GT(within, 200);
    EXPECT_GT(beyond, 1000);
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
            EXPECT_EQ(limit_nesting(bytes, MAX_NESTING_DEPTH), std::nullopt) << entry.path();
            ++pages;
        }
    }
    EXPECT_GT(pages, 0);
}

TEST(LimitNesting, ChangesNoRealPage) {
    QUORVANE_REQUIRE_REAL_PAGES();
    for (const auto& path : testing::real_page_files()) {
        const std::string bytes = file_bytes(path);
        EXPECT_EQ(limit_nesting(bytes, MAX_NESTING_DEPTH), std::nullopt) << path;
    }
}

}  // namespace
}  // namespace quorvane
