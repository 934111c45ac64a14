#include "services/engine/joined_block_text.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "services/html/html_document.h"
#include "services/rules/acceptance.h"
#include "services/text/classify.h"
#include "services/text/normalize.h"

namespace quorvane {
namespace {

// Pieces of text that the normalisation treats specially: alias keys and their parts, type
// keywords, foreign country names, brands, case and white-space oddities, the Greek capital
// sigma whose lower case depends on its neighbours.
const std::vector<std::string> PIECES{
    "a",       "Z",       "é",         "É",       "Σ",      "ΑΣ",       "ß",      "İ",
    "0",       "2",       "4",         "9",       " ",      "  ",       "\t",     "\u00a0",
    "\n",      "+",       "-",         ".",       "/",      "ic",       "IC",     "7300",
    "ft",      "FT",      "710",       "dx10",    "ts",     "590",      "ii",     "ii+",
    "lincoln", "Lincoln", "president", "yasu",    "yeasu",  "Yaesu",    "Icom",   "Kenwood",
    "uk",      "UK",      "mic",       "cb",      "CB",     "11 m",     "27 MHz", "antenne",
    "japon",   "Japan",   "germany",   "Belgium", "france", "pays-bas", "uni",    "royaume",
    "suisse",  "united",  "kingdom",   "mhz",     "\xff",   "\xc3",     "€",      "RSP",
    "X",       "TM",      "D",         "\u0663",  "\u017F", "\u3000",   "SS",     "_"};

// Pieces without a character that the block can be cut at, so that the cut falls late.
const std::vector<std::string> PIECES_WITHOUT_CUT{
    "a",   "é",   "Σ",       " ",         "\t",   "\u00a0", "+",  ".",   "ic", "7300", "ft",
    "710", "ii+", "lincoln", "president", "yasu", "Yaesu",  "cs", "uni", "0",  "2",    "\xc3"};

// Pieces that the aliases may reach across wherever they meet, so that the split falls late:
// whole alias keys, white space and characters that are blanked.
const std::vector<std::string> PIECES_WITHOUT_SPLIT{"yasu",
                                                    "Yeasu",
                                                    "ft710",
                                                    "FT 710",
                                                    "ftdx10",
                                                    "ic7300",
                                                    "Ic 7300",
                                                    "ic9700",
                                                    "ts590",
                                                    "ts 590",
                                                    "lincoln 2",
                                                    "lincoln ii+",
                                                    " ",
                                                    "\u00a0",
                                                    "é",
                                                    "president lincoln",
                                                    "PRESIDENT LINCOLN"};

// Neutral text that brings the block above the size of a large block.
const std::vector<std::string> FILLER{"hhh", " ", "état", "\u00a0", "§", "qw"};

constexpr std::size_t LARGE_BLOCK_BYTES = 4096;

struct Filters {
    std::string terms;
    std::string brand;
    std::string type;
    std::string zone;
};

const std::vector<std::string> TERMS{"",
                                     "ic 7300",
                                     "lincoln",
                                     "yaesu ft 710",
                                     "kenwood",
                                     "mic cb",
                                     "ft710",
                                     "president lincoln ii+",
                                     "uk occasion",
                                     "lincoln 2",
                                     "ic-7300 france"};
const std::vector<std::string> BRANDS{"Toutes", "Yaesu", "Icom", "President", "Kenwood", ""};
const std::vector<std::string> TYPES{"Tous",    "CB 27 MHz", "Micro",         "Transceiver HF",
                                     "Antenne", "Scanner",   "Amplificateur", "ft-710"};
const std::vector<std::string> ZONES{"France", "Belgique", "Allemagne", "Monde"};

class RandomText {
  public:
    std::string of(const std::vector<std::string>& pieces, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) {
            text += pick(pieces);
        }
        return text;
    }

    const std::string& pick(const std::vector<std::string>& pieces) {
        return pieces[random_() % pieces.size()];
    }

    std::size_t below(std::size_t bound) { return random_() % bound; }

  private:
    std::mt19937 random_{20261221};
};

// The block is laid out so that the split, the junction with the title and the normalised
// rest all meet the alias keys and keywords: pieces without a split, pieces without a cut
// character, then any pieces,
// neutral filler up to a large block, and any pieces at the end. Some blocks are made of
// pieces without a cut character alone.
std::string large_block(RandomText& random) {
    if (random.below(8) == 0) {
        std::string block;
        while (block.size() <= LARGE_BLOCK_BYTES) {
            block += random.pick(PIECES_WITHOUT_CUT);
        }
        return block;
    }
    std::string block = random.of(PIECES_WITHOUT_SPLIT, random.below(20));
    block += random.of(PIECES_WITHOUT_CUT, random.below(30));
    block += random.of(PIECES, random.below(20));
    while (block.size() <= LARGE_BLOCK_BYTES) {
        block += random.pick(FILLER);
    }
    return block + random.of(PIECES, random.below(20));
}

// A block as the harvesting sees it: a stretch of the document's text, here between random
// pieces that the normalisation of the whole text runs across.
struct BlockInDocument {
    std::string document;
    std::size_t start = 0;
    std::size_t size = 0;
    std::string_view block() const { return std::string_view(document).substr(start, size); }
};

BlockInDocument in_document(RandomText& random, const std::string& block) {
    BlockInDocument result{random.of(PIECES, random.below(12))};
    result.start = result.document.size();
    result.size = block.size();
    result.document += block;
    result.document += random.of(PIECES, random.below(12));
    return result;
}

TEST(JoinedBlockText, RulesGiveWhatTheyGiveOnTheJoinedText) {
    RandomText random;
    int relevant_count = 0;
    int country_rejected_count = 0;
    int late_cut_count = 0;
    constexpr int rounds = 3000;
    for (int round = 0; round < rounds; ++round) {
        const std::string block = large_block(random);
        const std::string title = random.of(PIECES, random.below(8));
        const Filters filters{random.pick(TERMS), random.pick(BRANDS), random.pick(TYPES),
                              random.pick(ZONES)};
        const BlockInDocument stretch = in_document(random, block);
        const NormalizedDocument document(stretch.document);
        JoinedBlockText joined_block(document, stretch.block());
        const std::string head = joined_block.normalized_head(title);
        const NormalizedContains contains = [&](std::string_view part) {
            return joined_block.contains(head, part);
        };

        const std::string joined = title + " " + block;
        const bool expected_relevant = relevant(joined, filters.terms, filters.brand, filters.type);
        const bool expected_country = country_ok(joined, filters.zone, "eBay");
        SCOPED_TRACE("title '" + title + "' block '" + block.substr(0, 300) + "' terms '" +
                     filters.terms + "' brand '" + filters.brand + "' type '" + filters.type +
                     "' zone '" + filters.zone + "'");
        ASSERT_EQ(relevant_by(contains, filters.terms, filters.brand, filters.type),
                  expected_relevant);
        ASSERT_EQ(country_ok_by(contains, filters.zone, "eBay"), expected_country);
        relevant_count += expected_relevant ? 1 : 0;
        country_rejected_count += expected_country ? 0 : 1;
        late_cut_count += head.size() > 40 ? 1 : 0;
    }
    // Both answers of each rule, and cuts far into the block, were tried.
    EXPECT_GT(relevant_count, rounds / 10);
    EXPECT_LT(relevant_count, rounds * 9 / 10);
    EXPECT_GT(country_rejected_count, rounds / 10);
    EXPECT_GT(late_cut_count, rounds / 10);
}

// Every normalised part of the joined text is found, wherever it lies: in the title, across
// the junction with the block, across the cut, in the rest.
TEST(JoinedBlockText, FindsEveryPartOfTheNormalisedJoinedText) {
    RandomText random;
    for (int round = 0; round < 300; ++round) {
        const std::string block = large_block(random);
        const std::string title = random.of(PIECES, random.below(8));
        const BlockInDocument stretch = in_document(random, block);
        const NormalizedDocument document(stretch.document);
        JoinedBlockText joined_block(document, stretch.block());
        const std::string head = joined_block.normalized_head(title);
        const std::string normalized = normalize(title + " " + block);
        for (int probe = 0; probe < 20; ++probe) {
            const std::size_t at = random.below(std::min<std::size_t>(normalized.size(), 200));
            const std::string part = normalized.substr(at, 1 + random.below(18));
            ASSERT_TRUE(joined_block.contains(head, part))
                << "'" << part << "' in '" << title << "'";
        }
        ASSERT_FALSE(joined_block.contains(head, "q q"));
    }
}

// The classification of an accepted link on a large block, put together from the same pieces,
// is that of the joined text.
TEST(JoinedBlockText, ClassificationIsThatOfTheJoinedText) {
    RandomText random;
    int models_found = 0;
    constexpr int rounds = 1500;
    for (int round = 0; round < rounds; ++round) {
        const std::string block = large_block(random);
        const std::string title = random.of(PIECES, random.below(8));
        const BlockInDocument stretch = in_document(random, block);
        const NormalizedDocument document(stretch.document);
        JoinedBlockText joined_block(document, stretch.block());
        const SharedTextModels models(block);
        const SharedTextModels models_from_document(
            block, TextModelMatches(stretch.document)
                       .in_stretch(stretch.start, stretch.start + stretch.size));
        const std::string head = joined_block.normalized_head(title);
        const auto contains = [&](std::string_view part) {
            return joined_block.contains(head, part);
        };
        const std::string joined = title + " " + block;
        SCOPED_TRACE("title '" + title + "' block '" + block.substr(0, 300) + "'");
        ASSERT_EQ(detect_brand_by(contains), detect_brand(joined));
        ASSERT_EQ(detect_type_by(contains), detect_type(joined));
        const std::string model = detect_model(joined);
        ASSERT_EQ(models.detect_model_after(title), model);
        ASSERT_EQ(models_from_document.detect_model_after(title), model);
        models_found += model.empty() ? 0 : 1;
    }
    EXPECT_GT(models_found, rounds / 10);
}

// On nested pages, every element's text taken as a block, the pieces of the document's text
// give what the block's own text gives: the rules' parts, brand, type and model.
TEST(JoinedBlockText, EveryElementOfANestedPageGivesWhatItsOwnTextGives) {
    RandomText random;
    const std::vector<std::string> tags{"<div>",      "</div>", "<p>", "<span>", "</span>",
                                        "<a href=x>", "</a>",   "<b>", "<td>",   "<li>"};
    int models_found = 0;
    for (int round = 0; round < 150; ++round) {
        std::string html;
        const std::size_t count = 5 + random.below(60);
        for (std::size_t i = 0; i < count; ++i) {
            html +=
                random.below(3) == 0 ? random.pick(tags) : random.of(PIECES, 1 + random.below(4));
            if (random.below(4) == 0) {
                html += "<div><a href=x>" + random.of(PIECES, random.below(4)) + "</a>";
            }
        }
        const HtmlDocument soup(html);
        const std::string_view document_text = soup.text(soup.document());
        const NormalizedDocument document(document_text);
        const TextModelMatches document_models(document_text);
        for (HtmlDocument::Node link : soup.links()) {
            for (HtmlDocument::Node node = link; node; node = soup.parent(node)) {
                const std::string_view block = soup.text(node);
                const std::string title = random.of(PIECES, random.below(6));
                const std::string joined = title + " " + std::string(block);
                const std::size_t start = block.data() - document_text.data();
                SCOPED_TRACE("page '" + html + "' title '" + title + "' block '" +
                             std::string(block) + "'");
                JoinedBlockText joined_block(document, block);
                const std::string head = joined_block.normalized_head(title);
                const auto contains = [&](std::string_view part) {
                    return joined_block.contains(head, part);
                };
                const std::string normalized = normalize(joined);
                for (int probe = 0; probe < 6 && !normalized.empty(); ++probe) {
                    const std::string part =
                        normalized.substr(random.below(normalized.size()), 1 + random.below(12));
                    ASSERT_TRUE(contains(part)) << part;
                }
                ASSERT_FALSE(contains("q q"));
                ASSERT_EQ(detect_brand_by(contains), detect_brand(joined));
                ASSERT_EQ(detect_type_by(contains), detect_type(joined));
                const SharedTextModels models(
                    block, document_models.in_stretch(start, start + block.size()));
                const std::string model = detect_model(joined);
                ASSERT_EQ(models.detect_model_after(title), model);
                models_found += model.empty() ? 0 : 1;
            }
        }
    }
    EXPECT_GT(models_found, 100);
}

// A model name that runs from the title into the block, through the joining space, and on
// into a first word longer than the part searched with each title.
TEST(JoinedBlockText, ModelAcrossTheJunctionIntoALongFirstWord) {
    const std::string digits(200, '7');
    const std::string block = digits + " Xiegu X-5";
    const SharedTextModels models(block);
    EXPECT_EQ(models.detect_model_after("Kenwood TM"), "TM-" + digits);
    EXPECT_EQ(models.detect_model_after("Icom IC"), "IC-7777");
    EXPECT_EQ(models.detect_model_after("Yaesu"), "X-5");
    EXPECT_EQ(models.detect_model_after(""), "X-5");
}

// Blocks that hold none of the characters no alias key holds are still split where no alias
// can reach across.
TEST(JoinedBlockText, BlockOfAliasKeyCharactersIsSplitEarly) {
    const std::string block = "Продаю радио президент lincoln 2 yasu " + std::string(5000, 'a');
    const NormalizedDocument document(block);
    JoinedBlockText joined_block(document, block);
    const std::string head = joined_block.normalized_head("Yaesu FT 710");
    EXPECT_LT(head.size(), 40u) << head;
    EXPECT_TRUE(joined_block.contains(head, "yaesu ft-710 lincoln ii yaesu aaa"));
}

}  // namespace
}  // namespace quorvane
