#include "services/engine/ancestor_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "services/text/price.h"
#include "services/text/unicode_text.h"

namespace quorvane {
namespace {

// The shortcut for blocks without a price of their own must give what the joined text gives,
// whatever stands at the block's end and at the title's start.
TEST(AncestorTexts, PriceFollowedByTitleEqualsThePriceOfTheJoinedText) {
    const std::vector<std::string> pieces{
        "1",  "23",     "456",   " ", ".",   "€",    "EUR", "euro", "CHF", "£", "x", "é", "Eu",
        "ch", "\u00a0", "7 000", "9", "<b>", "</b>", ",",   "-",    "/",   ":", "a", "٣"};
    std::mt19937 random(20261220);
    const auto text_of = [&](std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text += pieces[random() % pieces.size()];
        }
        return text;
    };
    int shortcut_taken = 0;
    for (int round = 0; round < 4000; ++round) {
        const HtmlDocument soup("<div>" + text_of(1 + random() % 12) + "<a href=x></a></div>");
        const HtmlDocument::Node block = soup.parent(soup.links().at(0));
        const std::string title = text_of(random() % 5);
        AncestorTexts ancestors(soup);
        const std::string joined = std::string(soup.text(block)) + " " + title;
        ASSERT_EQ(ancestors.price_followed_by(block, title), extract_price(joined))
            << "block '" << soup.text(block) << "' title '" << title << "'";
        shortcut_taken += ancestors.price(block) == 0 ? 1 : 0;
    }
    EXPECT_GT(shortcut_taken, 1000);  // the cases that matter were generated
}

// Every element of random nested pages: the runs read as far as the questions so far needed
// must give what the element's own text gives, wherever the element's text starts and ends and
// in whatever order the elements are asked (the whole document first, or a stretch that ends
// inside a run of price characters).
TEST(AncestorTexts, EveryElementAgreesWithItsOwnTextInAnyOrder) {
    const std::vector<std::string> pieces{
        "1",      "23",      "456",        " ",    ".",    "€",
        "EUR",    "euro",    "CHF",        "£",    "x",    "é",
        "Eu",     "ch",      ",",          "-",    ":",    "\u00a0",
        "٣",      "7 000",   "<div>",      "<b>",  "</b>", "</div>",
        "<span>", "</span>", "<a href=x>", "</a>", "<p>",  "<script>1 €</script>"};
    std::mt19937 random(20261221);
    int priced = 0;
    for (int round = 0; round < 1500; ++round) {
        std::string html = "<div>";
        const std::size_t count = 1 + random() % 40;
        for (std::size_t i = 0; i < count; ++i) {
            html += pieces[random() % pieces.size()];
        }
        const HtmlDocument soup(html);
        std::vector<HtmlDocument::Node> nodes;
        for (HtmlDocument::Node link : soup.links()) {
            for (HtmlDocument::Node node = link; node; node = soup.parent(node)) {
                nodes.push_back(node);
            }
        }
        // In document order as the harvesting mostly asks, shuffled, or the document first.
        if (round % 3 == 1) {
            std::shuffle(nodes.begin(), nodes.end(), random);
        } else if (round % 3 == 2) {
            nodes.insert(nodes.begin(), soup.document());
        }
        AncestorTexts ancestors(soup);
        for (const HtmlDocument::Node node : nodes) {
            const std::string text(soup.text(node));
            const std::string title = pieces[random() % 12] + pieces[random() % 12];
            // Each question alone may be the first to read a stretch of the text.
            switch (random() % 3) {
                case 0:
                    ASSERT_EQ(ancestors.price(node), extract_price(text)) << html;
                    break;
                case 1:
                    ASSERT_EQ(ancestors.length(node), code_point_length(text)) << html;
                    break;
                default:
                    ASSERT_EQ(ancestors.price_followed_by(node, title),
                              extract_price(text + " " + title))
                        << html << " + " << title;
            }
            ASSERT_EQ(ancestors.price(node), extract_price(text)) << html;
            ASSERT_EQ(ancestors.length(node), code_point_length(text)) << html;
            ASSERT_EQ(ancestors.price_followed_by(node, title), extract_price(text + " " + title))
                << html << " + " << title;
            priced += ancestors.price(node) != 0 ? 1 : 0;
        }
    }
    EXPECT_GT(priced, 100);  // the cases that matter were generated
}

// A block whose text ends in a long run of characters that can be in a price, shared by many
// links: the run is searched alone once, and with each title only near its end when it holds
// no price alone. Long stretches without a currency, without digits or of anything, then a short
// end of anything, so that the prices lie far from the end, across it, near it or nowhere.
TEST(AncestorTexts, PriceFollowedByTitleAfterALongTail) {
    const std::vector<std::string> no_currency{"1", "23", "456", " ", ".", ",", "٣", "u", "7 000"};
    const std::vector<std::string> no_digit{"euro", " ", "€", "EUR", "CHF",
                                            "£",    ".", ",", "e",   "\u00a0"};
    const std::vector<std::string> any{"1",   "23", "456", " ", ".", ",",     "€",     "EUR",
                                       "CHF", "£",  "e",   "u", "٣", "7 000", "\u00a0"};
    std::mt19937 random(20261222);
    const auto text_of = [&](const std::vector<std::string>& pieces, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text += pieces[random() % pieces.size()];
        }
        return text;
    };
    // Ends where the search near the end must start at the right place and reach far enough:
    // digits the look-behinds keep from being a price, a number that the title ends, and a
    // currency the title's number follows.
    std::vector<std::string> tails;
    for (std::size_t digits = 1; digits < 9; ++digits) {
        for (std::size_t words = 6; words < 18; ++words) {
            std::string tail = "u" + std::string(digits, '1') + "€";
            for (std::size_t i = 0; i < words; ++i) {
                tail += " euro";
            }
            tails.push_back(tail);
        }
    }
    for (std::size_t groups = 1; groups < 8; ++groups) {
        std::string tail = "1";
        for (std::size_t i = 0; i < groups; ++i) {
            tail += " 000";
        }
        tails.push_back(tail);
    }
    tails.emplace_back("EUR");
    std::string filler;
    for (int i = 0; i < 60; ++i) {
        filler += "euro ";
    }
    for (std::string& tail : tails) {
        tail = filler + tail;
    }
    // A price far from the end, and none near it, or the same one that a title changes.
    tails.push_back(" 12 € " + filler);
    tails.push_back(" 12 € " + filler + "7 000");
    tails.push_back(" 12 € " + filler + "€ 12");
    for (int round = 0; round < 600; ++round) {
        const std::vector<std::string>& long_pieces = round % 3 == 0   ? no_currency
                                                      : round % 3 == 1 ? no_digit
                                                                       : any;
        tails.push_back(text_of(long_pieces, 50 + random() % 300) + text_of(any, random() % 50));
    }
    int priced = 0;
    for (const std::string& tail : tails) {
        const HtmlDocument soup("<div>x" + tail + "<a href=x></a></div><p>12 € <a href=y></a></p>");
        const HtmlDocument::Node block = soup.parent(soup.links().at(0));
        const HtmlDocument::Node other = soup.parent(soup.links().at(1));
        AncestorTexts ancestors(soup);
        for (int link = 0; link < 8; ++link) {
            const std::string title = link == 0   ? "12"
                                      : link == 1 ? "000 €"
                                                  : text_of(any, random() % 6);
            const std::string joined = std::string(soup.text(block)) + " " + title;
            const std::int64_t price = ancestors.price_followed_by(block, title);
            ASSERT_EQ(price, extract_price(joined)) << "'" << joined << "'";
            priced += price != 0 ? 1 : 0;
            if (link == 3) {
                ASSERT_EQ(ancestors.price_followed_by(other, title), 12);
            }
        }
    }
    EXPECT_GT(priced, 300);  // the cases that matter were generated
}

// The length of a text of that many bytes, ending where a 64-byte block of the document's text
// does, or just before or after, with multi-byte characters on either side of the block's edge.
TEST(AncestorTexts, LengthAtTheEdgesOfABlock) {
    for (const std::size_t bytes : {60U, 61U, 62U, 63U, 64U, 125U, 126U, 127U, 128U}) {
        const std::string text = "é" + std::string(bytes - 4, 'x') + "é";
        const HtmlDocument soup("<div><a href=x>" + text + "</a></div>");
        AncestorTexts ancestors(soup);
        EXPECT_EQ(ancestors.length(soup.links().at(0)), code_point_length(text)) << bytes;
        EXPECT_EQ(ancestors.length(soup.document()), code_point_length(text)) << bytes;
    }
}

}  // namespace
}  // namespace quorvane
