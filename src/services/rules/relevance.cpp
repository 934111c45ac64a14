/*
 * Decides whether a candidate's text passes the search terms, brand and type chosen for a search.
 * The filters are normalised once into RelevanceFilters, and the text is reached only through a
 * `contains` callback, so the same tests serve a whole string and a text held in pieces. relevant
 * builds such a callback over its own normalised copy and hands it to the relevant_by overloads,
 * where the first failed test rejects. keywords lists the parts those tests can ask about, so a
 * new test needs its parts added there.
 */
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

// Compares whole words: "transceivers" is no stop word and stays a search word.
bool is_stop_word(std::string_view word) {
    for (std::string_view stop_word : STOP_WORDS) {
        if (word == stop_word) {
            return true;
        }
    }
    return false;
}

// The words of the normalised terms that are sought, in order. Normalised text is ASCII, so
// byte lengths are character counts.
std::vector<std::string> search_words_of(std::string_view terms) {
    const std::string normalized_terms = normalize(terms);
    const std::string_view words = normalized_terms;
    std::vector<std::string> search_words;
    std::size_t from = 0;
    // When `from` equals the size, the last word is empty and fails the length test, so empty
    // terms give no search words. From normalised "yaesu ft 817", "yaesu" and "817" are kept and
    // "ft" is too short.
    while (from <= words.size()) {
        const std::size_t space = std::min(words.find(' ', from), words.size());
        const std::string_view word = words.substr(from, space - from);
        from = space + 1;
        if (word.size() >= MIN_SEARCH_WORD_LENGTH && !is_stop_word(word)) {
            search_words.emplace_back(word);
        }
    }
    return search_words;
}

}  // namespace

RelevanceFilters::RelevanceFilters(std::string_view terms, std::string_view brand,
                                   std::string_view type)
    : search_words(search_words_of(terms)) {
    // The "any" choice is recognised in the label as given; the optional then stays unset, which
    // switches the brand test off.
    if (!brand.empty() && brand != ANY_BRAND) {
        normalized_brand = normalize(brand);
    }
    if (!type.empty() && type != ANY_TYPE) {
        // Both spellings are needed: `name` is compared with the detected type, `normalized` is
        // sought in the text.
        this->type = ChosenType{std::string(type), normalize(type)};
    }
}

std::vector<std::string> RelevanceFilters::keywords() const {
    std::vector<std::string> keywords = search_words;
    if (normalized_brand) {
        keywords.push_back(*normalized_brand);
    }
    if (type) {
        const std::vector<std::string> asked_by_type = type_keywords();
        keywords.insert(keywords.end(), asked_by_type.begin(), asked_by_type.end());
        keywords.push_back(type->normalized);
    }
    return keywords;
}

bool relevant(std::string_view text, std::string_view terms, std::string_view brand,
              std::string_view type) {
    const std::string normalized = normalize(text);
    return relevant_by(
        [&](std::string_view part) { return normalized.find(part) != std::string::npos; }, terms,
        brand, type);
}

bool relevant_by(const NormalizedContains& contains, std::string_view terms, std::string_view brand,
                 std::string_view type) {
    return relevant_by(contains, RelevanceFilters(terms, brand, type));
}

bool relevant_by(const NormalizedContains& contains, const RelevanceFilters& filters) {
    if (filters.normalized_brand && !contains(*filters.normalized_brand)) {
        return false;
    }
    // One search word of the terms must occur, when the terms give any.
    if (!filters.search_words.empty() &&
        std::none_of(filters.search_words.begin(), filters.search_words.end(), contains)) {
        return false;
    }
    // A text that contains the chosen type's name passes even when detection settles on another
    // type; the name is sought only when the two disagree.
    if (filters.type && detect_type_by(contains) != filters.type->name &&
        !contains(filters.type->normalized)) {
        return false;
    }
    return true;
}

}  // namespace quorvane
