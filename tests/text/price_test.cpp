#include "services/text/price.h"

#include <gtest/gtest.h>

#include <random>
#include <span>
#include <string>
#include <vector>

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

// The shortcuts of find_price against the pattern alone, on random texts made of the pieces a
// price is made of and of look-alikes: digits of many scripts, every white space, every
// currency in either case and next to letters whose case folding or lower case is unusual.
TEST(FindPrice, ShortcutsGiveWhatThePatternGives) {
    const std::vector<std::string_view> pieces{
        // Currencies, whole and in part, in either case.
        "€",
        "£",
        "EUR",
        "eur",
        "EuR",
        "euro",
        "EURO",
        "CHF",
        "chf",
        "cHf",
        "e",
        "u",
        "r",
        "c",
        "h",
        "f",
        "E",
        "U",
        "R",
        "C",
        "H",
        "F",
        "o",
        // Letters whose case folding or lower case is more than one character or ASCII.
        "\u0130",
        "\u0131",
        "\u212A",
        "\u017F",
        "\uFB00",
        "\uFB01",
        "ß",
        "\u1E96",
        "Ｅ",
        "ｅ",
        "\u20AC\u0301",
        "€\u0300",
        // Digits of several scripts.
        "0",
        "1",
        "7",
        "12",
        "450",
        "1234",
        "\u0661",
        "\u0966",
        "\uFF15",
        "\u0E52",
        "\u09EA",
        "\U0001D7D0",
        // White space of every kind.
        " ",
        "\t",
        "\n",
        "\u000B",
        "\u000C",
        "\r",
        "\u0085",
        "\u00A0",
        "\u1680",
        "\u2000",
        "\u2007",
        "\u200A",
        "\u2028",
        "\u2029",
        "\u202F",
        "\u205F",
        "\u3000",
        "\u200B",
        // Separators, look-behind characters and other scripts.
        ".",
        ",",
        "-",
        "/",
        ":",
        "_",
        "x",
        "IC",
        "Цена",
        "ευρώ",
        "価格",
        "\u0645",
        // Ill-formed UTF-8.
        "\xFF",
        "\xE2\x82",
        "\xC3",
    };
    std::mt19937 random(20261221);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 24);
    int prices = 0;
    for (int i = 0; i < 30000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += pieces[piece(random)];
        }
        const auto by_pattern = find_price_by_pattern(text);
        ASSERT_EQ(find_price(text), by_pattern) << text;
        if (by_pattern) {
            ++prices;
            ASSERT_TRUE(holds_currency(text)) << text;
        }
    }
    // The corpus must also exercise the matches, not only texts without one.
    EXPECT_GT(prices, 1000);
}

}  // namespace
}  // namespace quorvane
