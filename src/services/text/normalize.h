#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// The one canonical form in which free text is compared: lower case, trimmed, every character
// outside [a-z0-9+ -] turned into a space, runs of white space collapsed, then ALIASES applied.
std::string normalize(std::string_view text);

}  // namespace quorvane
