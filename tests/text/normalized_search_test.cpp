#include "services/text/normalized_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "data/catalog.h"
#include "services/text/classify.h"
#include "services/text/normalize.h"

namespace quorvane {
namespace {

// Brands and type keywords, some in one another (the brand Diamond is an antenna keyword),
// alias keys, their parts and replacements, pieces that blanking joins or splits.
const std::vector<std::string> PIECES{
    "Icom",    "YAESU", "yeasu",   "yasu",      "ye",     "Kenwood", "TYT",   "Diamond", "comet",
    "Sirio",   "AOR",   "SDRplay", "micro",     "MIC",    "mi",      "cb",    "c",       "b",
    "27",      "MHz",   "11",      "m",         "11m",    "antenne", "power", "supply",  "psu",
    "scanner", "rsp1a", "tuner",   "ampli",     "fier",   "ft",      "710",   "dx10",    "ic",
    "7300",    "ts",    "590",     "president", "lin",    "coln",    "2",     "ii",      "+",
    "-",       " ",     "  ",      "\t",        "\u00a0", "é",       "İ",     "\u212a",  ".",
    "/",       "\xff",  "uk",      "japan",     "x",      "e"};

// Every answer is that of the plain path: the normalised text, whether it contains a keyword
// of the list or any other part, and the brand and type that read them by place; one search
// reads every text in turn.
TEST(NormalizedSearch, AnswersWhatTheNormalisedTextAnswers) {
    std::vector<std::string> keywords = brand_keywords();
    const std::vector<std::string> types = type_keywords();
    keywords.insert(keywords.end(), types.begin(), types.end());
    // Parts that the filters could add: an alias key, a short one, one with a space.
    for (const std::string_view more : {"ft710", "u", "", "mhz 11", "icom"}) {
        keywords.emplace_back(more);
    }
    NormalizedSearch search(keywords);
    std::mt19937 random(20261221);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int count = static_cast<int>(random() % 10); count > 0; --count) {
            text += PIECES[random() % PIECES.size()];
        }
        search.read(text);
        const std::string normalized = normalize(text);
        SCOPED_TRACE(text);
        ASSERT_EQ(search.normalized(), normalized);
        for (const std::string& keyword : keywords) {
            ASSERT_EQ(search.contains(keyword), normalized.find(keyword) != std::string::npos)
                << keyword;
        }
        for (int probe = 0; probe < 5; ++probe) {
            const std::size_t at = random() % (normalized.size() + 1);
            const std::string part = normalized.substr(at, random() % 6);
            ASSERT_TRUE(search.contains(part)) << part;
            const std::string other = PIECES[random() % PIECES.size()];
            ASSERT_EQ(search.contains(other), normalized.find(other) != std::string::npos) << other;
        }
        ASSERT_EQ(detect_brand_in(search, 0), detect_brand(text));
        ASSERT_EQ(detect_type_in(search, BRANDS.size()), detect_type(text));
    }
}

}  // namespace
}  // namespace quorvane
