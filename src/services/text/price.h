#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorvane {

// The leftmost price written next to a currency (€, EUR, euro, CHF, £) in whole units: a
// decimal part such as the ",50" of "12,50 €" is dropped. Digits of any script count by their
// value. 0 when the text holds no price, or when the number does not fit in 64 bits (such a
// number is treated as no price rather than cut or wrapped).
std::int64_t extract_price(std::string_view text);

// What a match of the price pattern is made of, for callers that search only part of a text.

// Whether a match can take in the character: a digit of any script, white space, a dot or a
// comma, or a letter or sign of a currency (either case).
bool can_be_in_price(char32_t c);

// Whether the text holds a currency, as every match does (either case).
bool holds_currency(std::string_view text);

// Code points before a match that the pattern's look-behinds read, at most.
inline constexpr std::size_t PRICE_LOOK_BEHIND = 2;

}  // namespace quorvane
