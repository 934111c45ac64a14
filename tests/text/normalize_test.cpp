#include "services/text/normalize.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "data/catalog.h"
#include "services/text/unicode_text.h"
#include "services/text/utf8.h"

namespace quorvane {
namespace {

TEST(Normalize, CanonicalForms) {
    const struct {
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"Récepteur ICOM IC7300", "r cepteur icom ic-7300"},
        {"Yeasu FT710", "yaesu ft-710"},
        {"  Yeasu  FT710 ", "yaesu ft-710"},
        {"VHF/UHF", "vhf uhf"},
        {"President Lincoln 2+", "lincoln ii"},
        {"Icom!", "icom "},
        {"été", " t "},  // accents split words; the result is not trimmed again
        {"\u00A0\tKenwood\u00A0TS-590\u2003", "kenwood ts-590"},
        {"l'ampli 1.2\u202Fkg", "l ampli 1 2 kg"},
        {"STRAßE", "stra e"},  // ß stays one character, not "ss"
        {"ICOM\xFFIC", "icom ic"},
        {"", ""},
        {" \t ", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalize(c.text), c.expected) << c.text;
    }
}

// One left-to-right pass per pair: an occurrence that a replacement creates stays.
// The character form as its steps are written: lower case (full mappings), trimmed, every
// character outside [a-z0-9+ -] a space, white-space runs collapsed.
std::string character_form_step_by_step(std::string_view text) {
    const std::string lowered = to_lower(text);
    std::string blanked;
    const std::string_view trimmed = trim(lowered);
    std::size_t pos = 0;
    while (pos < trimmed.size()) {
        const char32_t c = decode_utf8(trimmed, pos);
        const bool kept = (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'+' ||
                          c == U' ' || c == U'-';
        blanked += kept ? static_cast<char>(c) : ' ';
    }
    return collapse_whitespace(blanked);
}

// The character form is computed in one pass without lower-casing the whole text; it is the
// same on random texts of every kind of character, those whose lower case holds an ASCII
// letter (U+0130, the Kelvin sign) and the Greek sigma whose lower case depends on its place.
TEST(Normalize, CharacterFormIsThatOfItsSteps) {
    const char32_t special[] = {U'\u0130', U'\u212A', U'\u03A3', U'\u0391', U'\u00A0',
                                U'\u2003', U'\u0085', U'\u1680', U'\u00DF', U'\u1E9E',
                                U'\u0345', U'\u017F', U'\uFB03', U'\u0307', U'\u0131'};
    std::mt19937 random(20261221);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        const int length = static_cast<int>(random() % 12);
        for (int i = 0; i < length; ++i) {
            switch (random() % 5) {
                case 0:
                    text += static_cast<char>(random() % 0x80);
                    break;
                case 1:
                    append_utf8(text, special[random() % std::size(special)]);
                    break;
                case 2: {
                    char32_t c = random() % 0x10FFFF;
                    if (c >= 0xD800 && c <= 0xDFFF) {
                        c = U'x';
                    }
                    append_utf8(text, c);
                    break;
                }
                case 3:
                    text += static_cast<char>(0x80 + random() % 0x80);  // ill-formed
                    break;
                default:
                    text += "A ";
                    break;
            }
        }
        ASSERT_EQ(normalize_characters(text), character_form_step_by_step(text)) << text;
    }
}

TEST(Normalize, AliasesAreAppliedOnceEach) {
    EXPECT_EQ(normalize("president president lincoln lincoln"), "president lincoln lincoln");
    EXPECT_EQ(normalize("lincoln ii+ lincoln 2"), "lincoln ii lincoln ii");
}

// The aliases as written: each pair in turn, its key's occurrences replaced left to right.
std::string aliases_step_by_step(std::string text) {
    for (const Alias& alias : ALIASES) {
        std::string replaced;
        std::size_t from = 0;
        for (std::size_t at = text.find(alias.key); at != std::string::npos;
             at = text.find(alias.key, from)) {
            replaced.append(text, from, at - from).append(alias.replacement);
            from = at + alias.key.size();
        }
        text = replaced.append(text, from);
    }
    return text;
}

// Texts made of keys, their parts and what they are replaced with, which one alias's
// replacement can turn into another's key.
TEST(Normalize, AliasesAreThoseOfEachPairInTurn) {
    const std::string_view pieces[] = {"yeasu", "yasu", "y",  "ye",        "asu",     "ft",
                                       "710",   "dx10", "ic", "7300",      "9700",    "ts",
                                       "590",   "-",    " ",  "president", "lincoln", "2",
                                       "ii",    "ii+",  "+",  "i",         "a",       "e"};
    std::mt19937 random(20261221);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int count = static_cast<int>(random() % 8); count > 0; --count) {
            text += pieces[random() % std::size(pieces)];
        }
        ASSERT_EQ(apply_aliases(text), aliases_step_by_step(text)) << text;
    }
}

}  // namespace
}  // namespace quorvane
