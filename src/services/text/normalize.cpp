#include "services/text/normalize.h"

#include <algorithm>

#include "data/catalog.h"
#include "services/text/unicode_text.h"
#include "services/text/utf8.h"

namespace quorvane {

namespace {

bool survives_normalisation(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'+' || c == U' ' ||
           c == U'-';
}

// Replaces every occurrence of `key`, scanning left to right without overlaps. Most texts hold
// no key at all, and are then left as they are rather than copied.
void replace_all(std::string& text, std::string_view key, std::string_view replacement) {
    std::size_t at = text.find(key);
    if (at == std::string::npos) {
        return;
    }
    std::string result;
    result.reserve(text.size());
    std::size_t from = 0;
    for (; at != std::string::npos; at = text.find(key, from)) {
        result.append(text, from, at - from).append(replacement);
        from = at + key.size();
    }
    text = std::move(result.append(text, from));
}

// No alias key overlaps itself, so replacing its occurrences left to right replaces every
// occurrence, and each one is decided by the characters it covers alone.
constexpr bool overlaps_itself(std::string_view key) {
    for (std::size_t shift = 1; shift < key.size(); ++shift) {
        if (key.substr(shift) == key.substr(0, key.size() - shift)) {
            return true;
        }
    }
    return false;
}
static_assert(std::none_of(ALIASES.begin(), ALIASES.end(),
                           [](const Alias& alias) { return overlaps_itself(alias.key); }));

constexpr bool some_key(auto holds) {
    return std::any_of(ALIASES.begin(), ALIASES.end(),
                       [&](const Alias& alias) { return holds(alias.key); });
}

}  // namespace

// Appends the character form of one code point of the trimmed text: its lower case, with every
// character outside [a-z0-9+ -] turned into a space and runs of spaces kept to one. Outside
// ASCII, the full lower case of only two characters holds an ASCII character (U+0130 gives i
// and a combining dot, the Kelvin sign gives k), and lower-casing keeps white space as white
// space, so the rest of the text need not be lower-cased to be blanked.
void append_character_form(std::string& form, char32_t c) {
    const auto put = [&form](char kept) {
        if (kept != ' ' || form.empty() || form.back() != ' ') {
            form += kept;
        }
    };
    if (c < 0x80) {
        const char32_t lower = c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
        put(survives_normalisation(lower) ? static_cast<char>(lower) : ' ');
    } else if (c == U'\u0130') {
        put('i');
        put(' ');
    } else if (c == U'\u212A') {
        put('k');
    } else {
        put(' ');
    }
}

std::string normalize(std::string_view text) {
    return apply_aliases(normalize_characters(text));
}

std::string normalize_characters(std::string_view text) {
    // Lower-casing keeps white space as it is, so the text is trimmed before it.
    const std::string_view trimmed = trim(text);
    std::string form;
    form.reserve(trimmed.size());
    std::size_t pos = 0;
    while (pos < trimmed.size()) {
        append_character_form(form, decode_utf8(trimmed, pos));
    }
    return form;
}

std::string apply_aliases(std::string character_form) {
    for (const Alias& alias : ALIASES) {
        replace_all(character_form, alias.key, alias.replacement);
    }
    return character_form;
}

bool aliases_split_between(char before, char after) {
    // No occurrence can ever cover a character that no key holds.
    if (!some_key([&](std::string_view key) { return key.find(after) != key.npos; })) {
        return true;
    }
    // Otherwise both characters stay as they are through every alias, and no occurrence
    // covers both, when no key ends with `before`, none starts with `after` and none holds
    // the two side by side.
    const char pair[] = {before, after};
    return !some_key([&](std::string_view key) {
        return key.ends_with(before) || key.starts_with(after) ||
               key.find(std::string_view(pair, 2)) != key.npos;
    });
}

}  // namespace quorvane
