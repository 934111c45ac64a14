#include "services/text/price.h"

#include <gtest/gtest.h>

#include <span>
#include <string>

namespace quorvane {
namespace {

struct Case {
    std::string_view text;
    std::int64_t expected;
};

void expect_prices(std::span<const Case> cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(extract_price(c.text), c.expected) << c.text;
    }
}

TEST(ExtractPrice, LeftmostNumberNextToACurrency) {
    const Case cases[] = {
        {"Vends IC-7300 1 050 € port compris", 1050},
        {"prix: 45€", 45},
        {"5 €", 0},  // one digit is never a price
        {"99 €", 99},
        {"EUR 1.200", 1200},
        {"EUR1.200", 1200},
        {"CHF 300", 300},
        {"300£", 300},
        {"45 euros", 45},
        {"45 EUROS", 45},
        {"euro 45", 0},  // the word only counts after the number
        {"1 200 000 €", 1200000},
        {"100€ - 200€", 100},
        {"45  €", 0},  // at most one space before the sign
        {"1\u00A0050\u00A0€", 1050},
        {"\u0661\u0662\u0663 €", 123},  // Arabic-Indic digits read by their value
        {"", 0},
        {"aucun prix", 0},
    };
    expect_prices(cases);
}

// A number must start a token, a decimal part is dropped, and a number after the currency
// may not run on into more digits.
TEST(ExtractPrice, NumbersAreNotGluedOntoModelsTimesOrCents) {
    const Case cases[] = {
        {"Vends IC-7300 950 €", 950},
        {"Kenwood TS-590 650 €", 650},
        {"Oggi alle 09:46 380 €", 380},
        {"12,50 €", 12},
        {"57,69 EUR", 57},
        {"1 250,00 €", 1250},
        {"EUR 57,69", 57},
        {"EUR 1.056,61", 1056},
        {"1 050,00 €", 1050},
        {"1\u202F050 €", 1050},  // narrow no-break space of French typography
        {"1,200 €", 0},
        {"1.2345 €", 0},
        {"1234567 €", 0},
        {"EUR 1.2345", 0},
        {"réf. 2/450 €", 0},
        {"lot_300 €", 0},
        {"(300 €)", 300},
        {"\u034545 €", 0},  // the ypogegrammeni folds to a letter
    };
    expect_prices(cases);
}

TEST(ExtractPrice, NumberTooLargeForSixtyFourBitsIsNoPrice) {
    const Case cases[] = {
        {"9 223 372 036 854 775 807 €", 9223372036854775807},
        {"9 223 372 036 854 775 808 €", 0},
        {"EUR 999.999.999.999.999.999.999", 0},
        {"EUR 1 234 567 890 123 456 789 012 345", 0},
    };
    expect_prices(cases);
}

TEST(ExtractPrice, InvalidUtf8IsReadAsReplacementCharacters) {
    const Case cases[] = {
        {"\xFF"
         "450 €",
         450},
        {"45\xC3 €", 0},
        {"\xE2\x82 300 \xE2\x82\xAC", 300},
    };
    expect_prices(cases);
}

// Inputs shaped to make a backtracking search rescan the text from every position.
TEST(ExtractPrice, MegabytesOfAdversarialTextEndWithTheirPrice) {
    const auto repeated = [](std::string_view unit, std::size_t bytes) {
        std::string text;
        while (text.size() < bytes) {
            text += unit;
        }
        return text;
    };
    constexpr std::size_t size = 2 << 20;
    const std::string texts[] = {
        repeated("100 ", size), repeated("1.234 ", size), repeated("7", size),
        repeated("EUR ", size), repeated("\xFF", size),
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(extract_price(text + " x 250 €"), 250) << text.substr(0, 8);
    }
}

}  // namespace
}  // namespace quorvane
