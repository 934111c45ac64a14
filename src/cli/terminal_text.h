#pragma once

#include <string>
#include <string_view>

namespace quorvane::cli {

// What replaces a character that would act on the terminal instead of showing.
inline constexpr std::string_view TERMINAL_PLACEHOLDER = "\uFFFD";

// The text with every character that a terminal acts on replaced by TERMINAL_PLACEHOLDER, one
// for one so that code-point counts stay: C0 and C1 controls and DEL (escape sequences, bells,
// carriage returns, tabs, line feeds), the bidirectional controls (U+061C, U+200E, U+200F,
// U+202A to U+202E, U+2066 to U+2069) that reorder what follows, and the line and paragraph
// separators U+2028 and U+2029. Invalid UTF-8 becomes U+FFFD too.
std::string terminal_safe(std::string_view text);

}  // namespace quorvane::cli
