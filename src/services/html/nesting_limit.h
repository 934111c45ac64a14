#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvane {

// Nesting depth that no real page reaches; deeper markup is flattened before parsing.
inline constexpr std::size_t MAX_NESTING_DEPTH = 512;

// The HTML with the start tags (and their matching end tags) left out wherever they would open
// an element deeper than `max_depth`, as a tag scanner estimates the depth. gumbo's tree
// construction costs time proportional to the depth for every tag, and freeing its tree
// recurses, so unbounded nesting would hang or crash the parse.
std::string limit_nesting(std::string_view html, std::size_t max_depth);

}  // namespace quorvane
