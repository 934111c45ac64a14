#pragma once

#include <cstdint>
#include <string_view>

namespace quorvane {

// The leftmost price written next to a currency (€, EUR, euro, CHF, £) in whole euros;
// 0 when the text holds none or the number does not fit in 64 bits.
std::int64_t extract_price(std::string_view text);

}  // namespace quorvane
