#include "services/text/classify.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "services/text/unicode_text.h"
#include "services/text/utf8.h"

namespace quorvane {
namespace {

struct Case {
    std::string_view text;
    std::string_view expected;
};

TEST(DetectBrand, FirstCatalogueBrandFoundInTheNormalisedText) {
    const Case cases[] = {
        {"Yaesu FT-991 avec micro Icom", "Icom"},  // catalogue order, not text order
        {"Yeasu FT710", "Yaesu"},                  // through the aliases
        {"Récepteur état extraordinaire", "AOR"},  // inside a word
        {"ANYTONE AT-D878UV", "AnyTone"},
        {"radio sans marque", "Non détecté"},
        {"", "Non détecté"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detect_brand(c.text), c.expected) << c.text;
    }
}

TEST(DetectModel, FirstPatternThatMatchesDecides) {
    const Case cases[] = {
        {"yaesu ft 710 + micro", "FT-710"},
        {"Yaesu FT-991 et Icom IC-706", "IC-706"},  // pattern 1 before pattern 2
        {"Icom IC7300", "IC7300"},
        {"Icom IC 7300", "IC-7300"},
        {"FT710AESS", "FT710A"},
        {"Ft-817nd", "FT-817N"},
        {"Yaesu FTdx101D", "FTDX101"},
        {"Kenwood TS-590SG", "TS-590"},
        {"Kenwood TM-D710", "TM-D710"},
        {"AnyTone AT-D878UV", "AT-D878"},
        {"Alinco DJ-MD5", "DJ-MD5"},
        {"President Lincoln II+", "LINCOLN-II+"},
        {"President Jackson II", "JACKSON-II"},
        {"SDRplay RSPdx", "RSPDX"},
        {"Xiegu X6100", "X6100"},
        {"Yaesu VX-6R état 10/10", ""},  // AT must start a token: not the end of "état"
        {"Yaesu FT-DX10", ""},           // X must start a token: not inside "DX10"
        {"(IC-7300)", "IC-7300"},
        {"President Lincoln 2", ""},  // no alias applies to the raw text
        {"Icom IC-R8600", ""},
        {"", ""},
        {"\xFF"
         "IC-7300",
         "IC-7300"},  // U+FFFD is not a word character
        {"Lincoln\u00A0ii", "LINCOLN\u00A0II"},
        {"rspß", "RSPSS"},                                   // full upper-case mapping
        {"ic-\u0967\u0968\u0969", "IC-\u0967\u0968\u0969"},  // Devanagari digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detect_model(c.text), c.expected) << c.text;
    }
}

// A letter of a model pattern takes one character of either case, never one that folds to
// two letters: ß and ẞ are not SS, while the long s folds to s alone and still counts.
TEST(DetectModel, LettersMatchOneCharacterEach) {
    const Case cases[] = {
        {"port \u00DF 609", ""},
        {"\u00DF 2199", ""},
        {"\u1E9E-12", ""},
        {"\u017Fs 609", "SS-609"},
        {"Lincoln II", "LINCOLN-II"},
        {"FT-817\u00DF", "FT-817"},
        // Matched without case, a word character is also the combining ypogegrammeni, which
        // folds to iota: it ends no token and runs on in a model name.
        {"\u0345IC-7300", ""},
        {"RSP\u0345x", "RSP\u0399X"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detect_model(c.text), c.expected) << c.text;
    }
}

// The Kelvin sign matches the k of Jackson and, upper case already, stays in the model text:
// the two spellings are one model by their key. The separator still tells models apart.
TEST(ModelKey, JoinsTheSpellingsOfOneModel) {
    const std::string kelvin = detect_model("President Jac\u212Ason II");
    EXPECT_EQ(kelvin, "JAC\u212ASON-II");
    EXPECT_EQ(model_key(kelvin), model_key(detect_model("President Jackson II")));
    EXPECT_EQ(model_key("ic-7300"), model_key("IC-7300"));
    EXPECT_NE(model_key("IC7300"), model_key("IC-7300"));
}

TEST(DetectType, FirstRuleWithAKeywordAnywhereDecides) {
    const Case cases[] = {
        {"Micro Icom SM-20 pour IC-7300", "Micro"},
        {"Yaesu FT-991 avec micro Icom", "Micro"},
        {"Antenne CB Sirio", "CB 27 MHz"},                             // rule 1 before rule 2
        {"Alimentation Diamond GSV-3000", "Antenne"},                  // rule 2 before rule 4
        {"Kenwood TS-590 acheté en 2011 manuel inclus", "CB 27 MHz"},  // "2011 manuel"
        {"Yaesu FT-991 dynamic", "Micro"},                             // "dynamic" holds "mic"
        {"Scanner SDR", "Scanner"},
        {"SDRplay RSPdx", "Récepteur SDR"},
        {"Coupleur automatique", "Tuner"},
        {"Ampli 300 W", "Amplificateur"},
        {"Power  Supply 30A", "Alimentation"},
        {"Baofeng UV-5R VHF/UHF", "Transceiver HF"},
        {"Icom IC-7300", "Transceiver HF"},
        {"", "Transceiver HF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(detect_type(c.text), c.expected) << c.text;
    }
}

TEST(Classify, SeveralMegabytesOfTextAreClassified) {
    std::string text;
    while (text.size() < (2 << 20)) {
        text += "ft at-\xFF 7300 ";
    }
    text += "Icom IC-7300 antenne";
    EXPECT_EQ(detect_brand(text), "Icom");
    EXPECT_EQ(detect_model(text), "IC-7300");
    EXPECT_EQ(detect_type(text), "Antenne");
}

// The letter search that skips patterns against the patterns alone, on random texts made of
// the patterns' letters in either case, their look-alikes (long s, sharp s, dotted and dotless
// i, fullwidth letters), digits of several scripts, white space and separators.
TEST(DetectModel, SkippingPatternsGivesWhatThePatternsGive) {
    const std::vector<std::string_view> pieces{
        "I",      "i",      "C",      "c",       "F",       "f",      "T",  "t",
        "D",      "d",      "X",      "x",       "S",       "s",      "A",  "M",
        "H",      "J",      "R",      "P",       "ftdx",    "IC",     "ts", "Tm",
        "dJ",     "md",     "rsp",    "Lincoln", "JACKSON", "II",     "+",  "\u017F",
        "ß",      "\u0130", "\u0131", "Ｉ",      "ｃ",      "\u212A", "0",  "7",
        "42",     "300",    "7300",   "\u0663",  "\uFF17",  "\u0967", " ",  "-",
        "\u00A0", "\u2009", "\t",     "_",       "/",       "é",      "Ж",  "\xFF",
    };
    std::mt19937 random(20261221);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> length(0, 12);
    int models = 0;
    for (int i = 0; i < 30000; ++i) {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += pieces[piece(random)];
        }
        const std::string by_patterns = detect_model_by_patterns(text);
        ASSERT_EQ(detect_model(text), by_patterns) << text;
        models += by_patterns.empty() ? 0 : 1;
    }
    EXPECT_GT(models, 1000);
}

// Texts made of model names and of near misses, for checking the matcher against the regular
// expressions: each pattern's letters in either case or replaced by a look-alike (long s,
// sharp s, Kelvin sign, dotted and dotless i, fullwidth and Cyrillic letters), separators and
// white space of several kinds, digits of several scripts and planes and characters that only
// look like digits, letters, marks and word characters around, ill-formed UTF-8 and random
// code points of every plane.
class ModelLikeText {
  public:
    explicit ModelLikeText(std::uint32_t seed) : random_(seed) {}

    std::string text(std::size_t max_tokens) {
        std::string result;
        for (std::size_t n = below(max_tokens + 1); n > 0; --n) {
            result += glue();
            result += token();
        }
        return result + glue();
    }

    std::size_t below(std::size_t bound) {
        return std::uniform_int_distribution<std::size_t>(0, bound - 1)(random_);
    }

  private:
    template <typename T>
    const T& pick(const std::vector<T>& values) {
        return values[below(values.size())];
    }

    static std::string utf8(char32_t c) {
        std::string result;
        append_utf8(result, c);
        return result;
    }

    std::string any_code_point() {
        char32_t c = static_cast<char32_t>(below(below(2) == 0 ? 0x3000 : 0x110000));
        if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        return utf8(c);
    }

    std::string letter(char ascii) {
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(ascii)));
        const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(ascii)));
        switch (below(12)) {
            case 0:
                return upper == 'S'   ? pick<std::string>({"\u017F", "\u00DF", "\u1E9E"})
                       : upper == 'K' ? "\u212A"
                       : upper == 'I' ? pick<std::string>({"\u0130", "\u0131", "\u0399"})
                                      : utf8(U'\uFF21' + static_cast<char32_t>(upper - 'A'));
            case 1:
                return pick<std::string>({"\u0421", "\u0422", "\u0425", "\u0410", "\u0405",
                                          "\u0406", "\u0408", "\u0420", "\u041C", "\u041D"});
            case 2:
            case 3:
            case 4:
            case 5:
                return std::string(1, upper);
            default:
                return std::string(1, lower);
        }
    }

    std::string letters(std::string_view word) {
        std::string result;
        for (const char c : word) {
            result += letter(c);
        }
        return result;
    }

    std::string digits() {
        // Runs long enough to pass the part of a block's first word searched with each title.
        const std::size_t count = below(10) == 0 ? 60 + below(20) : below(7);
        std::string result;
        for (std::size_t i = 0; i < count; ++i) {
            const auto digit = static_cast<char32_t>(below(10));
            switch (below(8)) {
                case 0:
                    result += utf8(U'\u0660' + digit);  // Arabic-Indic
                    break;
                case 1:
                    result += utf8(U'\u0966' + digit);  // Devanagari
                    break;
                case 2:
                    result += utf8(U'\uFF10' + digit);  // fullwidth
                    break;
                case 3:
                    result += utf8(U'\U0001D7CE' + digit);  // mathematical bold
                    break;
                case 4:
                    result += pick<std::string>({"\u00B2", "\u2460", "\u2165", "\u00BD"});
                    break;
                default:
                    result += static_cast<char>('0' + digit);
            }
        }
        return result;
    }

    std::string token() {
        static const std::vector<std::string_view> leads{
            "IC", "FT",      "FTDX",    "TS",  "TM", "TH",  "AT", "DJ",  "DR", "SS",
            "X",  "LINCOLN", "JACKSON", "RSP", "I",  "FTD", "T",  "ICO", "K",  "LINCOL"};
        static const std::vector<std::string> separators{
            "",       "",       "",       "-",      " ",  "\u00A0", "\t", "\n",
            "\u2009", "\u3000", "\u0085", "\u2010", "--", "  ",     "_",  "/"};
        static const std::vector<std::string_view> middles{"", "", "", "D", "MD", "M", "II", "I"};
        static const std::vector<std::string> tails{
            "",  "",  "",       "+",      "++",     "\u0345",     "_",     "9",
            "é", "Ж", "\u00DF", "\u017F", "\u212A", "\U0001D400", "\u2160"};
        std::string result =
            letters(pick(leads)) + pick(separators) + letters(pick(middles)) + digits();
        if (below(3) == 0) {
            result += letter(static_cast<char>('A' + below(26)));
        }
        if (below(4) == 0) {
            result += letters(pick(std::vector<std::string_view>{"dx", "SG", "nd", "II"}));
        }
        return result + pick(tails);
    }

    std::string glue() {
        static const std::vector<std::string> pieces{" ",
                                                     " ",
                                                     "",
                                                     "",
                                                     "a",
                                                     "é",
                                                     "_",
                                                     "9",
                                                     "/",
                                                     "(",
                                                     ",",
                                                     "\u0345",
                                                     "\u00A0",
                                                     "\xFF",
                                                     "\xC3",
                                                     "\x80",
                                                     "\xE0\x80",
                                                     "\xED\xA0\x80",
                                                     "\xF4\x90\x80\x80",
                                                     "\xF0\x9F"};
        return below(5) == 0 ? any_code_point() : pick(pieces);
    }

    std::mt19937 random_;
};

// The hand-written matcher against ICU's regular expressions of the same patterns, through
// every way the engine asks for models: a whole text, titles before a shared text, and
// stretches of a long text whose matches were found once.
TEST(DetectModel, MatcherGivesWhatTheRegularExpressionsGive) {
    ModelLikeText random(20261221);
    constexpr int rounds = 20000;
    int models = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::string title = random.text(3);
        const std::string block = random.text(6);
        const std::string joined = title + " " + block;
        const std::string expected = detect_model_by_patterns(joined);
        ASSERT_EQ(detect_model(joined), expected) << joined;
        ASSERT_EQ(SharedTextModels(block).detect_model_after(title), expected)
            << "title '" << title << "' block '" << block << "'";
        models += expected.empty() ? 0 : 1;

        // Stretches start and end between characters of a well-formed text, as element texts
        // do in a page's text.
        const std::string document = to_valid_utf8(random.text(12));
        std::vector<std::size_t> boundaries{0};
        for (std::size_t pos = 0; pos < document.size();) {
            decode_utf8(document, pos);
            boundaries.push_back(pos);
        }
        const TextModelMatches matches(document);
        for (int stretch = 0; stretch < 3; ++stretch) {
            std::size_t start = boundaries[random.below(boundaries.size())];
            std::size_t end = boundaries[random.below(boundaries.size())];
            if (start > end) {
                std::swap(start, end);
            }
            ASSERT_EQ(matches.in_stretch(start, end),
                      each_model_by_patterns(document.substr(start, end - start)))
                << "stretch '" << document.substr(start, end - start) << "' of '" << document
                << "'";
        }
    }
    EXPECT_GT(models, rounds / 10);
}

// Each character in each part of a model name, and before and after one, against the regular
// expressions: every character of the scripts whose case rules are special (Latin, Greek,
// Cyrillic, combining marks, spaces, letter-like symbols, Roman numerals, circled and fullwidth
// letters), digits beyond the BMP, and a sample of all the rest.
TEST(DetectModel, EveryCharacterInEveryPartOfAModel) {
    const std::vector<std::string_view> models{
        "IC-7300", "FT-817N", "FTDX-10", "TS-590", "TM-D710",     "TH-D7",       "AT-D878",
        "DJ-MD5",  "DR-135",  "SS-30",   "X-5",    "Lincoln II+", "Jackson II+", "RSPdx"};
    const auto sampled = [](char32_t c) {
        return c < 0x600 || (c >= 0x1E00 && c < 0x2200) || (c >= 0x2460 && c < 0x2500) ||
               c == 0x3000 || (c >= 0xFF00 && c < 0xFFF0) || (c >= 0x1D7CE && c < 0x1D800) ||
               c % 997 == 0;
    };
    int characters = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if ((c >= 0xD800 && c <= 0xDFFF) || !sampled(c)) {
            continue;
        }
        std::string character;
        append_utf8(character, c);
        for (const std::string_view model : models) {
            for (std::size_t at = 0; at <= model.size(); ++at) {
                // The character in place of each one of the name, and before and after it.
                for (const std::size_t replaced : {std::size_t{0}, std::size_t{1}}) {
                    if (at + replaced > model.size()) {
                        continue;
                    }
                    const std::string text = std::string(model.substr(0, at)) + character +
                                             std::string(model.substr(at + replaced));
                    ASSERT_EQ(detect_model(text), detect_model_by_patterns(text))
                        << "U+" << std::hex << static_cast<std::uint32_t>(c) << " in " << text;
                }
            }
        }
        ++characters;
    }
    EXPECT_GT(characters, 4000);
}

}  // namespace
}  // namespace quorvane
