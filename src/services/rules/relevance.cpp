#include <algorithm>

#include "data/catalog.h"
#include "services/rules/acceptance.h"
#include "services/text/classify.h"
#include "services/text/normalize.h"

namespace quorvane {

namespace {

// Search words too common in ads to tell one from another.
constexpr std::string_view STOP_WORDS[]{"europe", "france", "occasion", "transceiver",
                                        "radioamateur"};

constexpr std::size_t MIN_SEARCH_WORD_LENGTH = 3;

bool is_stop_word(std::string_view word) {
    for (std::string_view stop_word : STOP_WORDS) {
        if (word == stop_word) {
            return true;
        }
    }
    return false;
}

// Passes when one search word of the terms occurs, or when the terms give none.
// Normalised text is ASCII, so byte lengths are character counts.
bool matches_search_words(const NormalizedContains& contains, std::string_view terms) {
    const std::string normalized_terms = normalize(terms);
    const std::string_view words = normalized_terms;
    bool has_search_word = false;
    std::size_t from = 0;
    while (from <= words.size()) {
        const std::size_t space = std::min(words.find(' ', from), words.size());
        const std::string_view word = words.substr(from, space - from);
        from = space + 1;
        if (word.size() < MIN_SEARCH_WORD_LENGTH || is_stop_word(word)) {
            continue;
        }
        if (contains(word)) {
            return true;
        }
        has_search_word = true;
    }
    return !has_search_word;
}

}  // namespace

bool relevant(std::string_view text, std::string_view terms, std::string_view brand,
              std::string_view type) {
    const std::string normalized = normalize(text);
    return relevant_by(
        [&](std::string_view part) { return normalized.find(part) != std::string::npos; }, terms,
        brand, type);
}

bool relevant_by(const NormalizedContains& contains, std::string_view terms, std::string_view brand,
                 std::string_view type) {
    if (!brand.empty() && brand != ANY_BRAND && !contains(normalize(brand))) {
        return false;
    }
    if (!matches_search_words(contains, terms)) {
        return false;
    }
    if (!type.empty() && type != ANY_TYPE && detect_type_by(contains) != type &&
        !contains(normalize(type))) {
        return false;
    }
    return true;
}

}  // namespace quorvane
