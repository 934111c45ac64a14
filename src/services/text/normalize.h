#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// The one canonical form in which free text is compared: lower case, trimmed, every character
// outside [a-z0-9+ -] turned into a space, runs of white space collapsed, then ALIASES applied.
std::string normalize(std::string_view text);

// normalize in its two steps: the character form (lower case, trimmed, blanked, white space
// collapsed), which is plain ASCII, then the aliases.
std::string normalize_characters(std::string_view text);
std::string apply_aliases(std::string character_form);

// Appends to a character form what one code point of the trimmed text gives.
void append_character_form(std::string& form, char32_t c);

// Whether the aliases can never take in both of two neighbouring characters of a character
// form, whatever they replace around them: the aliased text is then the aliased text up to
// `before` followed by the aliased text from `after`.
bool aliases_split_between(char before, char after);

}  // namespace quorvane
