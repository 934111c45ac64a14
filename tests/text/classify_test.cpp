#include "services/text/classify.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace quorvane
