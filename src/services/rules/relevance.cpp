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

// Calls on_word for each search word of the normalised terms, in order, until it returns
// false. Normalised text is ASCII, so byte lengths are character counts.
template <typename OnWord>
void for_each_search_word(std::string_view normalized_terms, OnWord on_word) {
    std::size_t from = 0;
    while (from <= normalized_terms.size()) {
        const std::size_t space =
            std::min(normalized_terms.find(' ', from), normalized_terms.size());
        const std::string_view word = normalized_terms.substr(from, space - from);
        from = space + 1;
        if (word.size() >= MIN_SEARCH_WORD_LENGTH && !is_stop_word(word) && !on_word(word)) {
            return;
        }
    }
}

// Passes when one search word of the terms occurs, or when the terms give none.
bool matches_search_words(const NormalizedContains& contains, std::string_view terms) {
    bool has_search_word = false;
    bool found = false;
    for_each_search_word(normalize(terms), [&](std::string_view word) {
        has_search_word = true;
        found = contains(word);
        return !found;
    });
    return found || !has_search_word;
}

bool brand_filtered(std::string_view brand) {
    return !brand.empty() && brand != ANY_BRAND;
}
bool type_filtered(std::string_view type) {
    return !type.empty() && type != ANY_TYPE;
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
    if (brand_filtered(brand) && !contains(normalize(brand))) {
        return false;
    }
    if (!matches_search_words(contains, terms)) {
        return false;
    }
    if (type_filtered(type) && detect_type_by(contains) != type && !contains(normalize(type))) {
        return false;
    }
    return true;
}

std::vector<std::string> relevance_keywords(std::string_view terms, std::string_view brand,
                                            std::string_view type) {
    std::vector<std::string> keywords;
    if (brand_filtered(brand)) {
        keywords.push_back(normalize(brand));
    }
    for_each_search_word(normalize(terms), [&keywords](std::string_view word) {
        keywords.emplace_back(word);
        return true;
    });
    if (type_filtered(type)) {
        std::vector<std::string> asked_by_type = type_keywords();
        keywords.insert(keywords.end(), asked_by_type.begin(), asked_by_type.end());
        keywords.push_back(normalize(type));
    }
    return keywords;
}

}  // namespace quorvane
