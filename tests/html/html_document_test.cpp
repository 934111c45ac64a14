/*
 * Checks HtmlDocument through its Node handles: links in document order, the text and parents of a
 * node, attributes, the title and meta elements. Small pages with known answers come first. For
 * generated pages the expected text is worked out separately by defined_text, which walks gumbo's
 * own tree from the pointer that a node's id holds. Malformed and extremely deep markup then has
 * to keep its links and text while the tree stays shallower than the tags suggest, and saved real
 * pages close the file. Walks towards the root end at the null Node that parent gives for the
 * document.
 */
#include "services/html/html_document.h"

#include <gtest/gtest.h>
#include <gumbo.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "services/text/unicode_text.h"
#include "support/real_pages.h"

namespace quorvane {
namespace {

using Node = HtmlDocument::Node;

using testing::read_real_page;

// Dereferences the attribute unchecked, which relies on links() listing only anchors that have an
// href; an empty href is kept as an empty string.
std::vector<std::string> hrefs(const HtmlDocument& document) {
    std::vector<std::string> values;
    for (const Node link : document.links()) {
        values.emplace_back(*document.attribute(link, "href"));
    }
    return values;
}

// A wrong count fails the test but does not stop it, so with no link a null Node is returned
// instead of reading the front of an empty vector. With several, the first is returned.
Node only_link(const HtmlDocument& document) {
    const std::vector<Node> links = document.links();
    EXPECT_EQ(links.size(), 1u);
    return links.empty() ? Node() : links.front();
}

TEST(HtmlDocumentLinks, AreAnchorsWithHrefInDocumentOrderTemplatesIncluded) {
    // Five of the six anchors count. The named one has no href, while the upper-case tag matches
    // because the parser lowers HTML names, and an SVG anchor counts like an HTML one.
    const HtmlDocument document(R"(<html><body>
        <A HREF="/first">one</A>
        <a name="no-href">anchor</a>
        <div><template><p><a href="/in-template">t</a></p></template></div>
        <a href="">empty</a>
        <table><tr><td><a href="/cell">c</a></td></tr></table>
        <svg><a href="/svg">s</a></svg>
        </body></html>)");
    EXPECT_EQ(hrefs(document),
              (std::vector<std::string>{"/first", "/in-template", "", "/cell", "/svg"}));
}

TEST(HtmlDocumentText, JoinsTrimmedTextNodesAndCollapsesWhiteSpace) {
    // FT-817 and ND touch in the source but are separate text nodes, so a space comes between
    // them. No-break and em spaces are trimmed and collapsed like plain ones, whether written as
    // entities or as characters.
    const HtmlDocument document(
        "<div>  Yaesu\n\t<b>FT-817</b>ND<!-- hidden comment -->"
        "<script>var price = 10;</script><style>p { color: red }</style>"
        "<template>template text 99 €</template>"
        "<p><a href=/ad>prix&nbsp;:\u00a0\u00a0 380&nbsp;&euro;</a></p>\u2003 <span>   "
        "</span></div>");
    const Node link = only_link(document);
    EXPECT_EQ(document.text(link), "prix : 380 €");
    const Node div = document.parent(document.parent(link));
    EXPECT_EQ(document.text(div), "Yaesu FT-817 ND prix : 380 €");
    // The div holds all the visible text of the page, so the document's text has to equal it.
    EXPECT_EQ(document.text(document.document()), "Yaesu FT-817 ND prix : 380 €");
}

TEST(HtmlDocumentText, IsEmptyForAnElementInsideTemplateContents) {
    const HtmlDocument document(
        "<p>avant</p><template><div><a href=/t>Icom IC-7300 900 €</a></div></template>");
    // The link is still listed although it lies in a template; only its text is empty.
    const Node link = only_link(document);
    EXPECT_EQ(document.text(link), "");
    EXPECT_EQ(document.text(document.parent(link)), "");
    EXPECT_EQ(document.text(document.document()), "avant");
}

TEST(HtmlDocumentText, IsTheSameWhetherAncestorsAreAskedBeforeOrAfterDescendants) {
    const std::string html =
        "<ul><li><a href=/1>Icom <i>IC-7300</i></a> <span>1 200 €</span></li>"
        "<li><a href=/2>Kenwood</a><em> TS-590</em></li></ul><p>fin</p>";
    // Two documents are built from the same markup so that one can be asked from the links up and
    // the other from the root down. If an answer depended on what was asked earlier, the two would
    // differ.
    const HtmlDocument upward(html);
    const HtmlDocument downward(html);
    for (const Node link : upward.links()) {
        for (Node node = link; node; node = upward.parent(node)) {
            // The result is dropped on purpose: only the order of the calls matters here.
            upward.text(node);
        }
    }
    const Node first_link = downward.links().front();
    std::vector<Node> chain;
    for (Node node = first_link; node; node = downward.parent(node)) {
        // Each parent goes in front, so the chain runs from the document down to the link.
        chain.insert(chain.begin(), node);
    }
    for (const Node node : chain) {
        downward.text(node);
    }
    EXPECT_EQ(upward.text(upward.document()), "Icom IC-7300 1 200 € Kenwood TS-590 fin");
    EXPECT_EQ(downward.text(downward.document()), upward.text(upward.document()));
    EXPECT_EQ(downward.text(downward.parent(first_link)), "Icom IC-7300 1 200 €");
}

// An element's text as its definition reads, from gumbo's tree (a node's id is its gumbo
// node): the pieces below it, each trimmed, empty ones dropped, joined with one space, then
// white space collapsed; empty inside script, style and template elements (in SVG and MathML
// too, where a template is an element like any other).
bool hides_text(const GumboNode* node) {
    // An HTML template has a node type of its own, while one in SVG or MathML is a plain element
    // with the template tag, so both forms are tested.
    return node->type == GUMBO_NODE_TEMPLATE ||
           (node->type == GUMBO_NODE_ELEMENT &&
            (node->v.element.tag == GUMBO_TAG_SCRIPT || node->v.element.tag == GUMBO_TAG_STYLE ||
             node->v.element.tag == GUMBO_TAG_TEMPLATE));
}

// Appends to joined across the whole recursion, so the pieces come out in document order. The node
// must be a document, an element or a template: for any other type the children would be read from
// the wrong union member.
void join_pieces(const GumboNode* node, std::string& joined) {
    const GumboVector& children =
        node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children : node->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto* child = static_cast<const GumboNode*>(children.data[i]);
        if (child->type == GUMBO_NODE_TEXT || child->type == GUMBO_NODE_CDATA ||
            child->type == GUMBO_NODE_WHITESPACE) {
            const std::string_view piece = trim(child->v.text.text);
            if (!piece.empty()) {
                // The separator goes in only when something precedes it, so the pieces "a", blank
                // and "b" give "a b", with no space at either end.
                joined += joined.empty() ? "" : " ";
                joined += piece;
            }
        } else if (child->type == GUMBO_NODE_ELEMENT && !hides_text(child)) {
            // Comments match neither branch, and an element that hides text is skipped with
            // everything below it.
            join_pieces(child, joined);
        }
    }
}

// Starts at the node itself and climbs to the root. join_pieces tests only what lies below its
// starting node, so without this climb a link inside a template would get a text.
bool hidden(Node node) {
    for (auto* above = static_cast<const GumboNode*>(node.id()); above; above = above->parent) {
        if (hides_text(above)) {
            return true;
        }
    }
    return false;
}

std::string defined_text(Node node) {
    if (hidden(node)) {
        return "";
    }
    std::string joined;
    // Each piece is already trimmed, so the collapse that follows acts on the white space inside
    // pieces.
    join_pieces(static_cast<const GumboNode*>(node.id()), joined);
    return collapse_whitespace(joined);
}

TEST(HtmlDocumentText, OfEveryLinkAndAncestorIsWhatItsDefinitionGivesOnGeneratedPages) {
    // Joined at random, these give unclosed elements, stray end tags and text in places where the
    // parser moves it. The last three are broken UTF-8: a byte that is never valid, and characters
    // cut off after two bytes and after one.
    const std::vector<std::string_view> pieces = {"<a href=/itm/1>",
                                                  "</a>",
                                                  "<div>",
                                                  "</div>",
                                                  "<span>",
                                                  "</span>",
                                                  "<p>",
                                                  "<b>",
                                                  "</b>",
                                                  "<li>",
                                                  "<table>",
                                                  "<tr>",
                                                  "<td>",
                                                  "</table>",
                                                  "<select><option>",
                                                  "<svg>",
                                                  "</svg>",
                                                  "<template>",
                                                  "</template>",
                                                  "<script>a < 1</script>",
                                                  "<style>p {}</style>",
                                                  "<title> t </title>",
                                                  "<textarea> u\n</textarea>",
                                                  "<!-- c -->",
                                                  "<br>",
                                                  "<![CDATA[ x ]]>",
                                                  "Icom",
                                                  "IC-7300",
                                                  "12 €",
                                                  " ",
                                                  "\t\n ",
                                                  "\u00A0",
                                                  "\u3000",
                                                  "\u2003x",
                                                  "&nbsp;",
                                                  "&amp;",
                                                  "\xFF",
                                                  "\xE2\x80",
                                                  "\xC2"};
    // The standard fixes the sequence of mt19937, and the remainders below use it directly rather
    // than through a distribution, so the pages are the same with every library.
    std::mt19937 random(20261223);
    int checked = 0;
    for (int i = 0; i < 3000; ++i) {
        std::string page;
        const std::size_t count = 1 + random() % 80;
        for (std::size_t piece = 0; piece < count; ++piece) {
            page += pieces[random() % pieces.size()];
        }
        const HtmlDocument document(page);
        // The text of the whole document is the range in which the text of every visible node must
        // lie.
        const std::string_view whole = document.text(document.document());
        for (const Node link : document.links()) {
            // Covers the link, all its ancestors and the document itself, whose parent is null.
            for (Node node = link; node; node = document.parent(node)) {
                const std::string_view text = document.text(node);
                ASSERT_EQ(text, defined_text(node)) << page;
                // A hidden node's text is empty too, but it need not point into the document's
                // text, so only its value is compared.
                if (!hidden(node)) {
                    // A view into the document's text, even when empty.
                    ASSERT_GE(text.data(), whole.data());
                    ASSERT_LE(text.data() + text.size(), whole.data() + whole.size());
                }
                ++checked;
            }
        }
    }
    // Pages without links check nothing; this bound keeps the test from passing on hardly any
    // comparisons.
    EXPECT_GT(checked, 20000);
}

TEST(HtmlDocumentParents, LeadThroughBodyAndHtmlToTheDocument) {
    // The markup has neither html nor body; the parser supplies both, which gives the chain of
    // parents below.
    const HtmlDocument document("<a href=/x>Vends Yaesu</a>");
    const Node link = only_link(document);
    const Node body = document.parent(link);
    const Node html = document.parent(body);
    const Node root = document.parent(html);
    EXPECT_EQ(root, document.document());
    // Loops up the tree rely on this: the document's parent is a null Node, which tests false, and
    // asking a null Node for its parent gives null again.
    EXPECT_FALSE(document.parent(root));
    EXPECT_FALSE(document.parent(Node()));
    EXPECT_EQ(document.text(root), "Vends Yaesu");
}

TEST(HtmlDocumentAttributes, AreDecodedAndAbsentOnesAreNullopt) {
    const HtmlDocument document(
        R"(<a href="/s?q=icom&amp;page=2&lang=fr" title="R&eacute;cepteur &#8364; &quot;x&quot;" data-empty="">a</a>)");
    const Node link = only_link(document);
    // The entity with its semicolon becomes a plain ampersand, but lang without one is no
    // character reference, so the query parameter comes through as written.
    EXPECT_EQ(document.attribute(link, "href"), "/s?q=icom&page=2&lang=fr");
    EXPECT_EQ(document.attribute(link, "title"), "Récepteur € \"x\"");
    // An attribute that is present but empty gives an empty string, and a missing one nullopt;
    // callers can tell the two apart.
    EXPECT_EQ(document.attribute(link, "data-empty"), "");
    EXPECT_EQ(document.attribute(link, "class"), std::nullopt);
    // The document node has no attributes, and asking it for one gives nullopt like any other
    // absent attribute.
    EXPECT_EQ(document.attribute(document.document(), "href"), std::nullopt);
}

TEST(HtmlDocumentTitle, IsTheFirstTitleWithInnerWhiteSpaceKept) {
    // Only the ends are trimmed: the three inner spaces stay, where text() would make them one.
    EXPECT_EQ(HtmlDocument("<title>  Yaesu   FT-817 </title><title>second</title>").title(),
              "Yaesu   FT-817");
    // No title element gives nullopt, while an empty one gives an empty string.
    EXPECT_EQ(HtmlDocument("<body><p>no title here</p>").title(), std::nullopt);
    EXPECT_EQ(HtmlDocument("<title></title>").title(), "");
    EXPECT_EQ(HtmlDocument("<title>A &amp; B</title>").title(), "A & B");
}

TEST(HtmlDocumentMeta, FindsTheFirstElementWithTheExactAttributeValue) {
    const HtmlDocument document(
        R"(<meta property="OG:title" content="wrong case">
           <meta name="title" content="by name">
           <meta property="og:title" content="first">
           <meta property="og:title" content="second">)");
    // The value is compared with its case, so the first element, with OG in capitals, is passed
    // over; of the two that match, the earlier in the document wins.
    const Node og_title = document.first_meta("property", "og:title");
    ASSERT_TRUE(og_title);
    EXPECT_EQ(document.attribute(og_title, "content"), "first");
    // The attribute's name counts as well as its value: this finds the element with a name
    // attribute, not one of those with a property.
    EXPECT_EQ(document.attribute(document.first_meta("name", "title"), "content"), "by name");
    EXPECT_FALSE(document.first_meta("name", "description"));
}

TEST(HtmlDocumentParsing, CopesWithMalformedMarkup) {
    const HtmlDocument document(
        "<p><a href=/1>un<p><a href=\"/2\">deux</b></i></div><a href='/3' <b>trois"
        "<a href=/4>quatre\0cinq</a><!-- unclosed comment <a href=/5>");
    // The third link's tag has no closing bracket before the b tag, so the parser takes that tag's
    // start as one more attribute and its bracket as the end of the anchor. The link is therefore
    // kept.
    EXPECT_EQ(hrefs(document), (std::vector<std::string>{"/1", "/2", "/3", "/4"}));
    // The input ends inside the attribute value, so the parser never completes the tag and there
    // is no link.
    const HtmlDocument unclosed_tag("<a href=\"/never-closed");
    EXPECT_TRUE(unclosed_tag.links().empty());
    const char bytes[] = "\xff\xfe<\x00\x80\x81<a href=\x01>";
    // The length is given because the bytes include a zero, at which a plain C string would end;
    // the 1 taken off is the literal's terminator.
    const HtmlDocument binary(std::string_view(bytes, sizeof bytes - 1));
    EXPECT_EQ(hrefs(binary).size(), 1u);
    EXPECT_EQ(HtmlDocument("").text(HtmlDocument("").document()), "");
}

// Each nesting pattern makes gumbo work in time proportional to the depth for every tag or
// recurse once per level when its tree is freed.
TEST(HtmlDocumentParsing, SurvivesDocumentsNestedAHundredThousandLevelsDeep) {
    for (const std::string tag : {"div", "span", "b", "svg", "table"}) {
        std::string html = "<html><body>";
        for (int level = 0; level < 100'000; ++level) {
            html += "<" + tag + ">x";
        }
        html += "<a href=/deep>fond 12 €</a>";
        const HtmlDocument document(html);
        // Stops before front() would read from an empty vector.
        ASSERT_EQ(document.links().size(), 1u) << tag;
        const Node link = document.links().front();
        EXPECT_EQ(document.text(link), "fond 12 €") << tag;
        int ancestors = 0;
        for (Node node = document.parent(link); node; node = document.parent(node)) {
            ++ancestors;
        }
        // There are 100,000 opening tags before the link, so fewer ancestors show that the tree
        // was kept shallower than the markup.
        EXPECT_LT(ancestors, 100'000) << tag;
        const std::string_view whole = document.text(document.document());
        // Every level put one x into the page and nothing else visible contains that letter, so
        // the count shows that no text was lost with the levels left out.
        EXPECT_EQ(std::count(whole.begin(), whole.end(), 'x'), 100'000) << tag;
    }
}

// The parser reopens every formatting element that a container's end tag closed implicitly, so
// unclosed ones with distinct attributes pile up however the containers nest.
TEST(HtmlDocumentParsing, SurvivesFormattingElementsReopenedWithoutEnd) {
    std::string html = "<html><body>";
    for (int id = 0; id < 100'000; ++id) {
        // The end tag closes the new b along with its div, and the x after it makes the parser
        // reopen it inside the earlier ones. After the third round the x would lie in elements 0,
        // 1 and 2, one level deeper each time; distinct ids keep them from counting as identical.
        html += "<div><b id=" + std::to_string(id) + "></div>x";
    }
    html += "<a href=/deep>fond</a>";
    const HtmlDocument document(html);
    ASSERT_EQ(document.links().size(), 1u);
    int ancestors = 0;
    for (Node node = document.parent(document.links().front()); node;
         node = document.parent(node)) {
        ++ancestors;
    }
    EXPECT_LT(ancestors, 100'000);
    const std::string_view whole = document.text(document.document());
    EXPECT_EQ(std::count(whole.begin(), whole.end(), 'x'), 100'000);
}

TEST(HtmlDocumentRealPages, SubitoResultLinksAndTheirPrices) {
    QUORVANE_REQUIRE_REAL_PAGES();
    const HtmlDocument document(read_real_page("subito_search_1.html"));
    int htm_links = 0;
    Node priced_ad;
    for (const Node link : document.links()) {
        const std::string_view href = *document.attribute(link, "href");
        // Looks for the extension anywhere in the address, so one followed by a query counts too.
        if (href.find(".htm") != std::string_view::npos) {
            ++htm_links;
        }
        if (href.ends_with("nintendo-switch-oled-come-nuova-giochi-sassari-504985235.htm")) {
            priced_ad = link;
        }
    }
    EXPECT_EQ(htm_links, 38);
    ASSERT_TRUE(priced_ad);
    // Place, time and price come from the text inside the link, joined by single spaces whatever
    // elements they stand in.
    EXPECT_NE(document.text(priced_ad).find("Olbia (SS) Oggi alle 09:46 380 €"), std::string::npos);
    EXPECT_EQ(document.title(), "Zelda tears of the kingdom - Vendita in tutta Italia - Subito.it");
}

TEST(HtmlDocumentRealPages, EbayItemPageMetaTitle) {
    QUORVANE_REQUIRE_REAL_PAGES();
    const HtmlDocument document(read_real_page("ebay_ad_1.html"));
    const Node og_title = document.first_meta("property", "og:title");
    ASSERT_TRUE(og_title);
    // The two spaces before the bar are kept: an attribute's white space is not collapsed as text
    // is.
    EXPECT_EQ(
        document.attribute(og_title, "content"),
        "K2 Vento Lufterfrischer Duftbaum Autoduft Autoparfüm Duftflakon 8ml 8 Duftarten  | eBay");
    EXPECT_NE(document.text(document.document()).find("EUR 1,75"), std::string::npos);
}

}  // namespace
}  // namespace quorvane
