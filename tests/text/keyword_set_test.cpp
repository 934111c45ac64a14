#include "services/text/keyword_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace quorvane {
namespace {

// Few distinct bytes, so that keywords occur often, overlap, contain one another, repeat and
// share their first bytes; bytes above 0x7F and the zero byte too.
constexpr std::string_view ALPHABET{"ab -\xe9\0", 6};

std::string random_text(std::mt19937& random, std::size_t max_length) {
    std::string text;
    for (std::size_t length = random() % (max_length + 1); text.size() < length;) {
        text += ALPHABET[random() % ALPHABET.size()];
    }
    return text;
}

// Each keyword's place is found exactly when find finds it, short and repeated keywords
// included, and any_in tells whether one is; index_of gives a keyword's first place.
TEST(KeywordSet, FindsWhatFindFinds) {
    std::mt19937 random(20261221);
    for (int round = 0; round < 400; ++round) {
        std::vector<std::string> keywords;
        // Some lists need more than one word of bits.
        const std::size_t count = round % 10 == 0 ? 150 : random() % 12;
        while (keywords.size() < count) {
            keywords.push_back(random_text(random, 6));
        }
        const KeywordSet set(keywords);
        ASSERT_EQ(set.size(), keywords.size());
        for (int probe = 0; probe < 20; ++probe) {
            const std::string part = random_text(random, 6);
            const auto first = std::find(keywords.begin(), keywords.end(), part);
            ASSERT_EQ(set.index_of(part), first == keywords.end()
                                              ? KeywordSet::npos
                                              : static_cast<std::size_t>(first - keywords.begin()));
        }
        for (int reading = 0; reading < 20; ++reading) {
            const std::string text = random_text(random, 30);
            std::vector<std::uint64_t> found((keywords.size() + 63) / 64);
            set.find_in(text, found);
            bool any = false;
            for (std::size_t i = 0; i < keywords.size(); ++i) {
                const bool expected = text.find(keywords[i]) != std::string::npos;
                ASSERT_EQ((found[i / 64] >> (i % 64) & 1) != 0, expected)
                    << "'" << keywords[i] << "' in '" << text << "'";
                any = any || expected;
            }
            ASSERT_EQ(set.any_in(text), any) << text;
        }
    }
}

}  // namespace
}  // namespace quorvane
