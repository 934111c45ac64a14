/*
 * Converts between texts such as "1h30m" and seconds, with one table of units for both directions.
 * Parsing adds up number and unit pairs in whatever order they come, repeats included: "1h1h" is
 * 7200 s.
 */
#include "cli/duration.h"

#include <array>
#include <charconv>
#include <utility>

namespace quorvane::cli {

namespace {

// Largest unit first: format_duration depends on this order.
constexpr std::array<std::pair<char, std::int64_t>, 4> UNITS{{
    {'d', 86'400},
    {'h', 3'600},
    {'m', 60},
    {'s', 1},
}};

// Past this a sum of seconds could overflow; no watch interval comes near it.
constexpr std::int64_t MAX_SECONDS = std::int64_t{1} << 40;

}  // namespace

std::optional<std::chrono::seconds> parse_duration(std::string_view text) {
    std::int64_t total = 0;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    if (at == end) {
        return std::nullopt;
    }
    while (at != end) {
        std::int64_t amount = 0;
        const auto [next, error] = std::from_chars(at, end, amount);
        // next == end means a number without a unit, so "90" is refused; from_chars skips no
        // spaces either.
        if (error != std::errc() || next == end || amount < 0 || amount > MAX_SECONDS) {
            return std::nullopt;
        }
        std::int64_t unit = 0;
        for (const auto& [name, seconds] : UNITS) {
            unit = *next == name ? seconds : unit;
        }
        if (unit == 0) {
            return std::nullopt;
        }
        // Cannot overflow: amount is at most 2^40 and a unit is below 2^17, so the product stays
        // under 2^57.
        total += amount * unit;
        if (total > MAX_SECONDS) {
            return std::nullopt;
        }
        at = next + 1;
    }
    return std::chrono::seconds(total);
}

std::string format_duration(std::chrono::seconds duration) {
    std::int64_t left = duration.count();
    std::string text;
    // 90061 s gives 1d, leaving 3661, then 1h, 1m and 1s.
    for (const auto& [name, seconds] : UNITS) {
        if (left >= seconds) {
            text += std::to_string(left / seconds) + name;
            left %= seconds;
        }
    }
    return text.empty() ? "0s" : text;
}

}  // namespace quorvane::cli
