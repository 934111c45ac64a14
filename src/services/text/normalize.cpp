#include "services/text/normalize.h"

#include <algorithm>
#include <array>

#include "data/catalog.h"
#include "services/text/keyword_set.h"
#include "services/text/unicode_text.h"
#include "services/text/utf8.h"

namespace quorvane {

namespace {

constexpr bool survives_normalisation(char32_t c) {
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

// What each ASCII character gives in the character form.
constexpr std::array<char, 0x80> ASCII_CHARACTER_FORM = [] {
    std::array<char, 0x80> form{};
    for (char32_t c = 0; c < 0x80; ++c) {
        const char32_t lower = c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c;
        form[c] = survives_normalisation(lower) ? static_cast<char>(lower) : ' ';
    }
    return form;
}();

// Every alias key, sought at once: most texts hold none, and then no alias changes them.
const KeywordSet& alias_keys() {
    static_assert(std::none_of(ALIASES.begin(), ALIASES.end(),
                               [](const Alias& alias) { return alias.key.size() < 2; }));
    static const KeywordSet keys = [] {
        std::vector<std::string> keys;
        for (const Alias& alias : ALIASES) {
            keys.emplace_back(alias.key);
        }
        return KeywordSet(keys);
    }();
    return keys;
}

constexpr bool some_key(auto holds) {
    return std::any_of(ALIASES.begin(), ALIASES.end(),
                       [&](const Alias& alias) { return holds(alias.key); });
}

// The characters that one code point of the trimmed text gives in the character form, before
// runs of spaces are kept to one: its lower case, with every character outside [a-z0-9+ -]
// turned into a space. Outside ASCII, the full lower case of only two characters holds an
// ASCII character (U+0130 gives i and a combining dot, the Kelvin sign gives k), and
// lower-casing keeps white space as white space, so the rest of the text need not be
// lower-cased to be blanked. Never more characters than the code point has bytes in UTF-8.
std::string_view characters_of(char32_t c) {
    if (c < 0x80) {
        return {&ASCII_CHARACTER_FORM[c], 1};
    }
    if (c == U'\u0130') {
        return "i ";
    }
    if (c == U'\u212A') {
        return "k";
    }
    return " ";
}

// The ASCII characters that is_unicode_space takes, told without the call.
constexpr bool is_ascii_white_space(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

void append_character_form(std::string& form, char32_t c) {
    for (const char kept : characters_of(c)) {
        if (kept != ' ' || form.empty() || form.back() != ' ') {
            form += kept;
        }
    }
}

std::string normalize(std::string_view text) {
    return apply_aliases(normalize_characters(text));
}

std::string normalize_characters(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t next = pos;
        if (!is_unicode_space(decode_utf8(text, next))) {
            break;
        }
        pos = next;
    }
    // Written in place, since no code point gives more characters than it has bytes. What the
    // white space at the end gives is cut off at the end: the form only ever grows.
    std::string form(text.size() - pos, ' ');
    char* const begin = form.data();
    char* out = begin;
    char* trimmed_end = begin;
    char last = '\0';
    const auto put = [&out, &last](char kept) {
        if (kept != ' ' || last != ' ') {
            *out++ = kept;
            last = kept;
        }
    };
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (byte < 0x80) {
            ++pos;
            put(ASCII_CHARACTER_FORM[byte]);
            if (!is_ascii_white_space(byte)) {
                trimmed_end = out;
            }
            continue;
        }
        const char32_t c = decode_utf8_sequence(text, pos);
        for (const char kept : characters_of(c)) {
            put(kept);
        }
        if (!is_unicode_space(c)) {
            trimmed_end = out;
        }
    }
    form.resize(static_cast<std::size_t>(trimmed_end - begin));
    return form;
}

std::string apply_aliases(std::string character_form) {
    if (!alias_keys().any_in(character_form)) {
        return character_form;
    }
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
