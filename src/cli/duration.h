#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane::cli {

// A duration written as whole numbers with units s, m, h or d, e.g. "30m", "1h30m", "90s".
std::optional<std::chrono::seconds> parse_duration(std::string_view text);

// The same writing, largest units first: 5400 s is "1h30m", 0 s is "0s".
std::string format_duration(std::chrono::seconds duration);

}  // namespace quorvane::cli
