/*
 * Sorts a text into an equipment type by walking a fixed table of keyword rules in order. The
 * public functions differ only in how they ask whether a keyword occurs: in a normalised string,
 * through a callback, or by index in a prepared search. The index form depends on type_keywords()
 * listing the keywords in that same table order.
 */
#include <span>

#include "services/text/classify.h"
#include "services/text/normalize.h"
#include "services/text/normalized_search.h"

namespace quorvane {

namespace {

struct TypeRule {
    std::span<const std::string_view> keywords;
    std::string_view type;
};

// Keywords are in normalised form and match as plain substrings, inside words too.
constexpr std::string_view CB_KEYWORDS[]{"cb", "27 mhz", "11m", "11 m"};
constexpr std::string_view ANTENNA_KEYWORDS[]{"antenne", "antenna", "diamond", "sirio", "comet"};
constexpr std::string_view MICROPHONE_KEYWORDS[]{"micro", "microphone", "mic"};
constexpr std::string_view POWER_SUPPLY_KEYWORDS[]{"alimentation", "power supply", "psu"};
constexpr std::string_view SCANNER_KEYWORDS[]{"scanner", "receiver", "recepteur"};
constexpr std::string_view SDR_KEYWORDS[]{"sdr", "rspduo", "rspdx", "rsp1a"};
constexpr std::string_view TUNER_KEYWORDS[]{"tuner", "coupleur"};
constexpr std::string_view AMPLIFIER_KEYWORDS[]{"amplifier", "ampli", "amplificateur"};

// The first rule with a keyword in the text decides.
constexpr TypeRule TYPE_RULES[]{
    {CB_KEYWORDS, "CB 27 MHz"},     {ANTENNA_KEYWORDS, "Antenne"},
    {MICROPHONE_KEYWORDS, "Micro"}, {POWER_SUPPLY_KEYWORDS, "Alimentation"},
    {SCANNER_KEYWORDS, "Scanner"},  {SDR_KEYWORDS, "Récepteur SDR"},
    {TUNER_KEYWORDS, "Tuner"},      {AMPLIFIER_KEYWORDS, "Amplificateur"},
};

constexpr std::string_view DEFAULT_TYPE = "Transceiver HF";

}  // namespace

std::string detect_type(std::string_view text) {
    return detect_type_of_normalized(normalize(text));
}

std::string detect_type_of_normalized(std::string_view normalized_text) {
    return detect_type_by([normalized_text](std::string_view keyword) {
        return normalized_text.find(keyword) != std::string_view::npos;
    });
}

// Keywords are asked one at a time and the first hit ends the walk, so the callback is not called
// for later ones.
std::string detect_type_by(const std::function<bool(std::string_view keyword)>& contains) {
    for (const TypeRule& rule : TYPE_RULES) {
        for (std::string_view keyword : rule.keywords) {
            if (contains(keyword)) {
                return std::string(rule.type);
            }
        }
    }
    return std::string(DEFAULT_TYPE);
}

// Expects the keywords of type_keywords() to sit in the search from index `at` on, without gaps.
// From 0, the four CB keywords take 0 to 3 and the five antenna ones 4 to 8.
std::string detect_type_in(const NormalizedSearch& search, std::size_t at) {
    for (const TypeRule& rule : TYPE_RULES) {
        const std::size_t end = at + rule.keywords.size();
        // The end of the range stands for no keyword found in it.
        if (search.first_found(at, end) != end) {
            return std::string(rule.type);
        }
        at = end;
    }
    return std::string(DEFAULT_TYPE);
}

std::vector<std::string> type_keywords() {
    std::vector<std::string> keywords;
    for (const TypeRule& rule : TYPE_RULES) {
        keywords.insert(keywords.end(), rule.keywords.begin(), rule.keywords.end());
    }
    return keywords;
}

}  // namespace quorvane
