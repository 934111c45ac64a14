#pragma once

#include <cstdint>
#include <string_view>

namespace quorvane {

// The leftmost price written next to a currency (€, EUR, euro, CHF, £) in whole units: a
// decimal part such as the ",50" of "12,50 €" is dropped. Digits of any script count by their
// value. 0 when the text holds no price, or when the number does not fit in 64 bits (such a
// number is treated as no price rather than cut or wrapped).
std::int64_t extract_price(std::string_view text);

}  // namespace quorvane
