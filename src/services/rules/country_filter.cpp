#include <optional>
#include <span>
#include <string>

#include "data/catalog.h"
#include "services/rules/acceptance.h"
#include "services/text/normalize.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

struct ForeignWords {
    std::string_view zone;
    std::span<const std::string_view> words;
};

// Country names, in French and in English, that mark an ad from elsewhere. Words are
// trimmed before use: "uk " is sought as "uk", inside words too.
constexpr std::string_view FOREIGN_TO_FRANCE[]{
    "japon",       "japan",          "allemagne", "germany",  "italie",      "italy",
    "espagne",     "spain",          "belgique",  "belgium",  "suisse",      "switzerland",
    "royaume-uni", "united kingdom", "uk ",       "pays-bas", "netherlands",
};
constexpr std::string_view FOREIGN_TO_BELGIUM[]{
    "japon",       "japan",       "allemagne",      "germany",  "italie",
    "italy",       "espagne",     "spain",          "france",   "suisse",
    "switzerland", "royaume-uni", "united kingdom", "pays-bas", "netherlands",
};
constexpr std::string_view FOREIGN_TO_GERMANY[]{
    "japon",       "japan",       "france",         "italie",   "italy",
    "espagne",     "spain",       "belgique",       "belgium",  "suisse",
    "switzerland", "royaume-uni", "united kingdom", "pays-bas", "netherlands",
};

constexpr ForeignWords FOREIGN_WORDS_BY_COUNTRY[]{
    {"France", FOREIGN_TO_FRANCE},
    {"Belgique", FOREIGN_TO_BELGIUM},
    {"Allemagne", FOREIGN_TO_GERMANY},
};

// The words that reject an ad for the zone; none for a zone that names no particular country.
std::span<const std::string_view> foreign_words_sought(std::string_view zone) {
    if (is_no_country(zone)) {
        return {};
    }
    for (const ForeignWords& entry : FOREIGN_WORDS_BY_COUNTRY) {
        if (entry.zone == zone) {
            return entry.words;
        }
    }
    return {};
}

}  // namespace

bool country_ok(std::string_view text, std::string_view zone, std::string_view platform) {
    // Normalised only once a foreign word is sought: most zones seek none.
    std::optional<std::string> normalized;
    return country_ok_by(
        [&](std::string_view part) {
            if (!normalized) {
                normalized = normalize(text);
            }
            return normalized->find(part) != std::string::npos;
        },
        zone, platform);
}

bool country_ok_by(const NormalizedContains& contains, std::string_view zone,
                   std::string_view /*platform*/) {
    for (std::string_view word : foreign_words_sought(zone)) {
        if (contains(trim(word))) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> country_keywords(std::string_view zone) {
    std::vector<std::string> keywords;
    for (std::string_view word : foreign_words_sought(zone)) {
        keywords.emplace_back(trim(word));
    }
    return keywords;
}

}  // namespace quorvane
