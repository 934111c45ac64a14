#include "services/text/normalize.h"

#include "data/catalog.h"
#include "services/text/unicode_text.h"
#include "services/text/utf8.h"

namespace quorvane {

namespace {

bool survives_normalisation(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') || c == U'+' || c == U' ' ||
           c == U'-';
}

// Every character outside [a-z0-9+ -] becomes one space.
std::string blank_out_other_characters(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char32_t c = decode_utf8(text, pos);
        result += survives_normalisation(c) ? static_cast<char>(c) : ' ';
    }
    return result;
}

// Every occurrence of `key`, scanning left to right without overlaps.
std::string replace_all(const std::string& text, std::string_view key,
                        std::string_view replacement) {
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, from)) {
        result.append(text, from, at - from).append(replacement);
        from = at + key.size();
    }
    return result.append(text, from);
}

}  // namespace

std::string normalize(std::string_view text) {
    const std::string lowered = to_lower(text);
    std::string result = collapse_whitespace(blank_out_other_characters(trim(lowered)));
    for (const Alias& alias : ALIASES) {
        result = replace_all(result, alias.key, alias.replacement);
    }
    return result;
}

}  // namespace quorvane
