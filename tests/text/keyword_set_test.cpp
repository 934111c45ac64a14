#include "services/text/keyword_set.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quorvane {
namespace {

// Few distinct bytes, so that keywords occur often, overlap, contain one another and share
// their first bytes; bytes above 0x7F and the zero byte too.
constexpr std::string_view ALPHABET{"ab -\xe9\0", 6};

std::string random_text(std::mt19937& random, std::size_t max_length) {
    std::string text;
    for (std::size_t length = random() % (max_length + 1); text.size() < length;) {
        text += ALPHABET[random() % ALPHABET.size()];
    }
    return text;
}

// Every answer, about a keyword of the set or any other part, is what find gives, on texts
// read one after the other by the same hits; any_in tells whether one of two bytes or more
// occurs.
TEST(KeywordSet, AnswersWhatFindAnswers) {
    std::mt19937 random(20261221);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> keywords;
        // Some sets need more than one word of bits.
        const std::size_t count = round % 10 == 0 ? 150 : random() % 12;
        while (keywords.size() < count) {
            keywords.push_back(random_text(random, 6));
        }
        const KeywordSet set(keywords);
        KeywordHits hits(set);
        for (int reading = 0; reading < 20; ++reading) {
            const std::string text = random_text(random, 30);
            hits.read(text);
            bool any = false;
            for (const std::string& keyword : keywords) {
                const bool found = text.find(keyword) != std::string::npos;
                ASSERT_EQ(hits.contains(keyword), found) << "'" << keyword << "' in '" << text;
                any = any || (found && keyword.size() >= 2);
            }
            ASSERT_EQ(set.any_in(text), any) << text;
            for (int probe = 0; probe < 10; ++probe) {
                const std::string part = random_text(random, 8);
                ASSERT_EQ(hits.contains(part), text.find(part) != std::string::npos)
                    << "'" << part << "' in '" << text;
            }
        }
    }
}

TEST(KeywordSet, RepeatedAndShortKeywordsAreLeftOut) {
    const KeywordSet set({"uk", "", "m", "uk", "11 m", "mic", "micro"});
    EXPECT_EQ(set.size(), 4u);
    EXPECT_EQ(set.index_of("uk"), 0u);
    EXPECT_EQ(set.index_of("m"), KeywordSet::npos);
    EXPECT_EQ(set.index_of("micr"), KeywordSet::npos);
    KeywordHits hits(set);
    hits.read("icom 11micro");
    EXPECT_TRUE(hits.contains(""));
    EXPECT_TRUE(hits.contains("m"));
    EXPECT_TRUE(hits.contains("mic"));
    EXPECT_TRUE(hits.contains("micro"));
    EXPECT_FALSE(hits.contains("11 m"));
    EXPECT_FALSE(hits.contains("uk"));
}

}  // namespace
}  // namespace quorvane
