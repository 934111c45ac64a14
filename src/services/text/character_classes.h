#pragma once

#include <unicode/uchar.h>

#include <cstdint>

// The character classes the hand-written matchers share, as ICU's case-insensitive matching
// reads them; inline, since they are asked for every character of a text.
namespace quorvane {

// \d: a decimal digit of any script.
inline bool is_decimal_digit(char32_t c) {
    return c < 0x80 ? c - U'0' < 10 : u_isdigit(static_cast<UChar32>(c)) != 0;
}

// [\p{L}\p{Nd}_] closed over case: with the combining ypogegrammeni, whose case folding is iota.
inline bool is_word_character(char32_t c) {
    if (c < 0x80) {
        return (c | 0x20) - U'a' < 26 || c - U'0' < 10 || c == U'_';
    }
    constexpr std::uint32_t LETTER_OR_DIGIT = U_GC_L_MASK | U_GC_ND_MASK;
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & LETTER_OR_DIGIT) != 0 || c == U'\u0345';
}

}  // namespace quorvane
