/*
 * Checks that terminal_safe puts one U+FFFD in place of each control character, direction mark,
 * line or paragraph separator and ill-formed byte, and leaves other text as it is.
 */
#include "cli/terminal_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using quorvane::cli::terminal_safe;

TEST(TerminalText, ReplacesWhatATerminalActsOnOneForOne) {
    // The first text gives its length because a plain literal would end at the NUL. Replacement is
    // by character, not by byte: the two bytes C2 9B become one U+FFFD, and after an escape
    // character the harmless "[31m" stays visible.
    const std::vector<std::pair<std::string, std::string>> cases{
        {std::string("a\0b", 3), "a\uFFFDb"},
        {"\x1b[31mred\x07", "\uFFFD[31mred\uFFFD"},
        {"tab\there\r\nline", "tab\uFFFDhere\uFFFD\uFFFDline"},
        {"del\x7f", "del\uFFFD"},
        {"c1 \xC2\x80 \xC2\x9B \xC2\x9F", "c1 \uFFFD \uFFFD \uFFFD"},
        {"\u061C\u200E\u200F", "\uFFFD\uFFFD\uFFFD"},
        {"\u202A\u202B\u202C\u202D\u202E", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\u2066\u2067\u2068\u2069", "\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\u2028\u2029", "\uFFFD\uFFFD"},
        {"bad \xFF byte", "bad \uFFFD byte"},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(terminal_safe(text), shown) << text;
    }
}

TEST(TerminalText, KeepsPrintableTextByteForByte) {
    // Neighbours of the replaced ranges stay: U+00A0, U+200D (joiner), U+2030, U+2065, U+206A.
    const std::string text =
        "Récepteur SDR 1 200 € \u00A0\u200D\u2030\u2065\u206A 日本 🙂 ~";
    EXPECT_EQ(terminal_safe(text), text);
}

}  // namespace
