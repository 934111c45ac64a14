/*
 * Checks the UTF-8 text helpers in two ways: fixed cases with results written by hand, and random
 * byte strings compared with a plain loop over decode_utf8. The random texts glue whole, truncated
 * and ill-formed pieces together, so sequences also form or break across the joins. That loop is
 * the reference, so its tests mean something only while decode_utf8, append_utf8 and
 * is_unicode_space are themselves right. Fixed seeds make a failing text come back on the next
 * run.
 */
#include "services/text/unicode_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "services/text/utf8.h"

namespace quorvane {
namespace {

TEST(UnicodeText, InvalidUtf8BecomesOneReplacementPerMaximalPrefix) {
    // A prefix that could still become a character counts once: E2 82 gives one U+FFFD. ED accepts
    // only 80 to 9F as its second byte, so in ED A0 80 the prefix ends after ED and each byte
    // gives its own.
    const struct {
        std::string_view bytes;
        std::string_view expected;
    } cases[] = {
        {"caf\xC3\xA9", "café"},
        {"a\xFF"
         "b",
         "a\uFFFD"
         "b"},
        {"\xC3", "\uFFFD"},  // truncated at the end
        {"\xE2\x82"
         "x",
         "\uFFFD"
         "x"},                                             // truncated three-byte sequence
        {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong form
        {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xF0\x9F\x93\xBB", "\U0001F4FB"},
        {"\xEF\xBF\xBD\xFF", "\uFFFD\uFFFD"},  // a replacement character of the text stays
        {std::string_view("a\0b", 3), std::string_view("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_valid_utf8(c.bytes), c.expected);
        EXPECT_EQ(ensure_valid_utf8(std::string(c.bytes)), c.expected);
        // Valid means that conversion changes nothing, so a U+FFFD already in the text does not
        // make it invalid.
        EXPECT_EQ(is_valid_utf8(c.bytes), c.bytes == c.expected);
    }
}

// Decoding every code point and writing it back is what validation means; the helpers skip
// ASCII a word at a time and copy well-formed runs as they are.
TEST(UnicodeText, ValidationAgreesWithDecodingEveryCodePoint) {
    // Pieces can complete each other: C3 then 80 is a valid character, and so is E2 82 then BF.
    // The 13-letter piece is longer than an eight-byte word and shifts what follows it.
    const std::vector<std::string_view> pieces = {"a",
                                                  "abcdefghijklm",
                                                  " ",
                                                  "\xC3\xA9",
                                                  "\xE2\x82\xAC",
                                                  "\xF0\x9F\x93\xBB",
                                                  "\xEF\xBF\xBD",
                                                  "\xC3",
                                                  "\xE2\x82",
                                                  "\xF0\x9F",
                                                  "\x80",
                                                  "\xBF",
                                                  "\xFF",
                                                  "\xC0\xAF",
                                                  "\xED\xA0\x80"};
    std::mt19937 random(20261221);
    for (int i = 0; i < 5000; ++i) {
        std::string bytes;
        const std::size_t count = random() % 12;
        for (std::size_t piece = 0; piece < count; ++piece) {
            bytes += pieces[random() % pieces.size()];
        }
        std::string decoded;
        // decode_utf8 moves pos past what it read, so the loop has no increment of its own.
        for (std::size_t pos = 0; pos < bytes.size();) {
            append_utf8(decoded, decode_utf8(bytes, pos));
        }
        EXPECT_EQ(to_valid_utf8(std::string_view(bytes)), decoded) << bytes;
        EXPECT_EQ(is_valid_utf8(bytes), decoded == bytes) << bytes;
        // Comes last because it gives bytes away.
        EXPECT_EQ(ensure_valid_utf8(std::move(bytes)), decoded);
    }
}

TEST(UnicodeText, CaseMappingIsFullAndSurvivesInvalidBytes) {
    EXPECT_EQ(to_upper("straße"), "STRASSE");
    // U+0130 has a two-character lower case, i and a combining dot, so a mapping from one
    // character to one would fail here.
    EXPECT_EQ(to_lower("ÉTÉ İ"), "été i\u0307");
    EXPECT_EQ(to_lower("A\xFF"), "a\uFFFD");
}

TEST(UnicodeText, WhiteSpaceIsTheUnicodeProperty) {
    for (char32_t c : {U'\t', U'\v', U'\u0085', U'\u00A0', U'\u2028', U'\u202F', U'\u3000'}) {
        EXPECT_TRUE(is_unicode_space(c)) << static_cast<unsigned>(c);
    }
    // U+FFFD matters because ill-formed bytes decode to it: they must stop trimming.
    for (char32_t c : {U'a', U'_', U'\u200B', U'\uFFFD'}) {
        EXPECT_FALSE(is_unicode_space(c)) << static_cast<unsigned>(c);
    }
    EXPECT_EQ(trim("\u00A0\t Icom IC-7300\u202F\n"), "Icom IC-7300");
    EXPECT_EQ(trim(" \u3000 "), "");
    // Collapsing is not trimming: a run at either end still leaves one space.
    EXPECT_EQ(collapse_whitespace(" a \t\u00A0b\u2029"), " a b ");
}

// Trimming reads only the ends, backwards at the end, and collapsing copies runs as they are:
// both against decoding every code point.
TEST(UnicodeText, TrimAndCollapseAgreeWithDecodingEveryCodePoint) {
    // C2 A0 80 is a no-break space and then a stray byte, so a backward read must not take its end
    // for white space. E3 80 followed by 80 becomes U+3000.
    const std::vector<std::string_view> pieces = {
        "a",        " ",        "\t\n",     "\u00A0",      "\u0085", "\u2003",     "\u3000",
        "\u1680",   "\u202F",   "\u2029",   "\u00E9",      "\u20AC", "\U0001F4FB", "\uFFFD",
        "\xE3\x80", "\xE2\x80", "\x80",     "\x80\x80",    "\xA0",   "\xC2",       "\xFF",
        "\xE0\x80", "\xED\xA0", "\xF0\x9F", "\xC2\xA0\x80"};
    std::mt19937 random(20261222);
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const std::size_t count = random() % 8;
        for (std::size_t piece = 0; piece < count; ++piece) {
            text += pieces[random() % pieces.size()];
        }
        // These start values leave begin at or past end when no character but white space is met,
        // which selects the empty result below.
        std::size_t begin = text.size();
        std::size_t end = 0;
        std::string collapsed;
        bool in_space_run = false;
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t start = pos;
            const char32_t c = decode_utf8(text, pos);
            const bool space = is_unicode_space(c);
            if (!space) {
                begin = std::min(begin, start);
                end = pos;
                append_utf8(collapsed, c);
            } else if (!in_space_run) {
                collapsed += ' ';
            }
            in_space_run = space;
        }
        // A slice of the original bytes, so ill-formed ones stay as they are, while collapsed
        // holds U+FFFD in their place.
        const std::string_view trimmed =
            begin < end ? std::string_view(text).substr(begin, end - begin) : std::string_view();
        EXPECT_EQ(trim(text), trimmed) << text;
        EXPECT_EQ(collapse_whitespace(text), collapsed) << text;
        // The x shows that appending keeps what the string already held.
        std::string appended = "x";
        append_collapsed_whitespace(appended, text);
        EXPECT_EQ(appended, "x" + collapsed) << text;
    }
}

TEST(UnicodeText, LengthsAndCutsCountCodePoints) {
    EXPECT_EQ(code_point_length("été\U0001F4FB"), 4u);
    // Each ill-formed byte here counts as one code point, as it would after conversion.
    EXPECT_EQ(code_point_length("\xFF\xFE"), 2u);
    EXPECT_EQ(first_code_points("été", 2), "ét");
    EXPECT_EQ(first_code_points("\U0001F4FBx", 1), "\U0001F4FB");
    EXPECT_EQ(first_code_points("abc", 10), "abc");
    EXPECT_EQ(first_code_points("abc", 0), "");
}

}  // namespace
}  // namespace quorvane
