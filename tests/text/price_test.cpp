#include "services/text/price.h"

#include <gtest/gtest.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "services/text/utf8.h"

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

// Where the first way of reading a number fails, the pattern backs off to the next one in
// its order, or to the next start.
TEST(ExtractPrice, NumbersBackOffAsThePatternDoes) {
    const Case cases[] = {
        {"EUR 1.234.5678", 1234},  // one group less, so that no digit follows
        {"EUR 12.3456", 12},
        {"EUR 1 234,567", 1234},
        {"€ 1.234,5", 1234},
        {"CHF 12:30", 12},
        {"1 234 5678 €", 5678},  // no reading of 1 234 reaches the sign: a later start does
        {"1.234.567.890.123.456.789.012.345 €", 0},  // more than seven groups
        {"a:12 €", 12},                              // a colon only joins digits
        {"--12 €", 12},                              // a joiner only glues a number onto a word
        {"\u0661\u0662\u0663\u066C456 €", 456},  // the Arabic thousands separator joins no group
        {"12\u200B€", 0},                        // a zero-width space is no white space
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

// Every code point but the surrogates, by ICU's general category, indexed by u_charType.
const std::vector<std::vector<char32_t>>& code_points_by_category() {
    static const std::vector<std::vector<char32_t>> categories = [] {
        std::vector<std::vector<char32_t>> found(U_CHAR_CATEGORY_COUNT);
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            found[static_cast<std::size_t>(u_charType(static_cast<UChar32>(c)))].push_back(c);
        }
        found[U_SURROGATE].clear();
        return found;
    }();
    return categories;
}

// Random texts shaped like ads: numbers of every shape and script with every separator,
// currencies and look-alikes in every case, what the look-behinds test, times, model numbers,
// any code point and ill-formed UTF-8.
class AdLikeTexts {
  public:
    explicit AdLikeTexts(unsigned seed) : random_(seed) {}

    std::string next() {
        std::string text;
        for (std::size_t n = below(14); n > 0; --n) {
            if (below(3) != 0) {
                add_space(text);
            }
            add_token(text);
        }
        return text;
    }

  private:
    std::size_t below(std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
    }

    template <typename T>
    const T& any_of(const std::vector<T>& values) {
        return values[below(values.size())];
    }

    void add_digit(std::string& text) {
        const std::vector<char32_t>& digits = code_points_by_category()[U_DECIMAL_DIGIT_NUMBER];
        append_utf8(text, below(3) == 0 ? any_of(digits) : U'0' + below(10));
    }

    void add_digits(std::string& text, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            add_digit(text);
        }
    }

    void add_space(std::string& text) {
        static const std::vector<char32_t> SPACES = [] {
            std::vector<char32_t> spaces;
            for (const std::vector<char32_t>& category : code_points_by_category()) {
                std::copy_if(
                    category.begin(), category.end(), std::back_inserter(spaces), [](char32_t c) {
                        return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE) != 0;
                    });
            }
            // Look-alikes that are not white space.
            spaces.insert(spaces.end(), {U'\u200B', U'\u180E', U'\uFEFF', U'\u2060'});
            return spaces;
        }();
        append_utf8(text, below(2) == 0 ? U' ' : any_of(SPACES));
    }

    void add_number(std::string& text) {
        const std::size_t lead = below(8) == 0 ? 7 + below(30) : 1 + below(7);
        add_digits(text, lead);
        for (std::size_t groups = below(3) == 0 ? 0 : below(10); groups > 0; --groups) {
            static const std::vector<std::string_view> SEPARATORS{".", ".", ",", "-", "'", "/"};
            if (below(2) == 0) {
                add_space(text);
            } else {
                text += any_of(SEPARATORS);
            }
            add_digits(text, below(5) == 0 ? 1 + below(5) : 3);
        }
        if (below(3) == 0) {
            text += below(2) == 0 ? "." : ",";
            add_digits(text, below(4));
        }
    }

    void add_currency(std::string& text) {
        static const std::vector<std::string_view> CURRENCIES{
            "€", "£", "eur", "euro", "euros", "chf", "eu", "ch", "ur", "hf",
            // Look-alikes: other currency signs, letters of other scripts and widths, letters
            // whose case folding is unusual, a sign with a combining mark.
            "\u20A0", "$", "\u00A5", "\uFF25", "\u0395", "\u0415", "\u00C9", "\u212A", "\u017F",
            "\u0130", "\u0131", "\uFB00", "\uFB01", "\u1E96", "\u00DF", "\u20AC\u0301"};
        for (const char c : any_of(CURRENCIES)) {
            const bool letter = c >= 'a' && c <= 'z';
            text += letter && below(2) == 0 ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }

    // A letter, a mark or any other character, of a category drawn first: modifier letters
    // or letter numbers are too few to be drawn among all code points.
    void add_character(std::string& text) {
        switch (below(4)) {
            case 0:
                text += static_cast<char>((below(2) == 0 ? 'a' : 'A') + below(26));
                break;
            case 1:
                append_utf8(text, below(4) == 0 ? U'\u0345' : U'\u0301');
                break;
            default: {
                const std::vector<char32_t>* category = nullptr;
                do {
                    category = &any_of(code_points_by_category());
                } while (category->empty());
                append_utf8(text, any_of(*category));
            }
        }
    }

    void add_token(std::string& text) {
        static const std::vector<std::string_view> PIECES{
            "-", "-", ".", ",", "/", ":", "_", "(", ")", "'", "+", "*", "09:46", "12:30", "IC-7300",
            "TS-590", "FT-991A", "Vends", "prix", "port", "Цена", "価格", "ευρώ", "\u0645", "x",
            "\uFFFD",
            // Ill-formed UTF-8: stray and truncated sequences, an overlong form, a surrogate,
            // a code point past U+10FFFF.
            "\xFF", "\x80", "\xC3", "\xE2\x82", "\xF0\x9F\x92", "\xC0\x80", "\xED\xA0\x80",
            "\xF4\x90\x80\x80"};
        switch (below(17)) {
            case 0:
            case 1:
            case 2:
                add_number(text);
                break;
            case 3:
            case 4:
                add_currency(text);
                break;
            case 5:
            case 6:
            case 7:
                add_price(text);
                break;
            case 8:
                add_space(text);
                break;
            case 9:
            case 10:
                add_character(text);
                break;
            case 11:
                // Any code point, assigned or not, below and above the BMP, but for surrogates.
                add_code_point(text);
                break;
            case 12:
                text += static_cast<char>(0x80 + below(0x80));
                break;
            case 13:
                add_time_or_model(text);
                break;
            default:
                text += any_of(PIECES);
        }
    }

    // A number and a currency side by side, as prices mostly are.
    void add_price(std::string& text) {
        const bool number_first = below(2) == 0;
        if (!number_first) {
            add_currency(text);
        }
        if (below(2) == 0) {
            add_space(text);
        }
        add_number(text);
        if (number_first) {
            if (below(2) == 0) {
                add_space(text);
            }
            add_currency(text);
        }
    }

    // 09:46, IC-7300, réf. 2/450 and the like, in any script.
    void add_time_or_model(std::string& text) {
        static const std::vector<std::string_view> JOINERS{":", "-", ".", ",", "/", "_"};
        if (below(2) == 0) {
            add_digits(text, 1 + below(2));
        } else {
            add_character(text);
            add_character(text);
        }
        text += any_of(JOINERS);
        add_digits(text, 1 + below(4));
    }

    void add_code_point(std::string& text) {
        char32_t c = below(2) == 0 ? below(0x10000) : below(0x110000);
        while (c >= 0xD800 && c <= 0xDFFF) {
            c = below(0x110000);
        }
        append_utf8(text, c);
    }

    std::mt19937 random_;
};

// The leftmost price of the text found as callers that search only part of a text find it:
// in each run of characters that can be in a price that holds a currency, in turn, with the
// characters before it that the look-behinds read.
std::optional<std::int64_t> find_price_by_runs(std::string_view text) {
    std::vector<std::size_t> starts;  // of the code points, then the text's end
    for (std::size_t at = 0; at < text.size(); decode_utf8(text, at)) {
        starts.push_back(at);
    }
    starts.push_back(text.size());
    std::size_t first = 0;  // the first code point of the current run
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::size_t at = starts[i];
        if (i + 1 < starts.size() && can_be_in_price(decode_utf8(text, at))) {
            continue;
        }
        const std::size_t run_end = starts[i];
        if (holds_currency(text.substr(starts[first], run_end - starts[first]))) {
            const std::size_t context = starts[first - std::min(first, PRICE_LOOK_BEHIND)];
            if (auto price = find_price(text.substr(context, run_end - context))) {
                return price;
            }
        }
        first = i + 1;
    }
    return std::nullopt;
}

// The matcher against ICU's search of the pattern on random ad-like texts. The corpus is the
// same on every run; --gtest_shuffle with --gtest_repeat=N draws N other corpora, one per seed.
TEST(FindPrice, MatcherGivesWhatThePatternGivesOnAdLikeTexts) {
    AdLikeTexts texts(20261221 +
                      static_cast<unsigned>(testing::UnitTest::GetInstance()->random_seed()));
    constexpr int count = 40000;
    int prices = 0;
    for (int i = 0; i < count; ++i) {
        const std::string text = texts.next();
        const auto by_pattern = find_price_by_pattern(text);
        ASSERT_EQ(find_price(text), by_pattern) << text;
        if (by_pattern) {
            ++prices;
            ASSERT_TRUE(holds_currency(text)) << text;
            ASSERT_EQ(find_price_by_runs(text), by_pattern) << text;
        }
    }
    EXPECT_GT(prices, count / 8);
}

// find_price, its shortcut and its matcher, against the pattern alone, on random texts made of the
// pieces a price is made of and of look-alikes: digits of many scripts, every white space, every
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
