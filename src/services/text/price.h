#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvane {

// The leftmost price written next to a currency (€, EUR, euro, CHF, £) in whole units: a
// decimal part such as the ",50" of "12,50 €" is dropped. Digits of any script count by their
// value. 0 when the text holds no price, or when the number does not fit in 64 bits (such a
// number is treated as no price rather than cut or wrapped).
std::int64_t extract_price(std::string_view text);

// The value of the leftmost match, 0 when its number does not fit; nullopt when the text holds
// no match at all.
std::optional<std::int64_t> find_price(std::string_view text);

// find_price by ICU's search of the price pattern, which find_price's own matcher follows; for
// checking it.
std::optional<std::int64_t> find_price_by_pattern(std::string_view text);

// What a match of the price pattern is made of, for callers that search only part of a text.

// Every match is made of such characters only, holds a currency, and reads no character after
// its end but the one its look-ahead tests, which is a digit: a match therefore lies inside one
// run of characters that can be in a price, and searching that run alone finds it.

// Whether a match can take in the character: a digit of any script, white space, a dot or a
// comma, or a letter or sign of a currency (either case).
bool can_be_in_price(char32_t c);

// Whether the text holds a currency, as every match does (either case).
bool holds_currency(std::string_view text);

// Code points before a match that the pattern's look-behinds read, at most.
inline constexpr std::size_t PRICE_LOOK_BEHIND = 2;

// Code points from where the pattern is tried that the attempt reads, at most, with room to
// spare: a number of 31 (seven groups), a decimal part of 3, a space and a currency of 4, or
// the other way round, and the character after. Whether a match starts at a position depends
// only on the text from PRICE_LOOK_BEHIND before it to PRICE_READ_AHEAD after it.
inline constexpr std::size_t PRICE_READ_AHEAD = 64;

}  // namespace quorvane
