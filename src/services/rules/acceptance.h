#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Which links and texts may become listings.
namespace quorvane {

// Domains under which a platform's ad pages live, in order; empty for an unknown label.
std::span<const std::string_view> platform_domains(std::string_view platform);

// Whether the absolute URL leads straight to one ad of the platform.
bool likely_direct_listing(std::string_view platform, std::string_view url);

// Whether a candidate's text fits the brand filter, the search terms and the type filter.
bool relevant(std::string_view text, std::string_view terms, std::string_view brand,
              std::string_view type);

// Whether the text names no country foreign to the selected zone.
bool country_ok(std::string_view text, std::string_view zone, std::string_view platform);

// Whether the normalised text of a candidate contains a part given in normalised form. The
// tests below ask only this of the text, for callers that hold it in pieces.
using NormalizedContains = std::function<bool(std::string_view part)>;

// relevant and country_ok of the text that `contains` answers for.
bool relevant_by(const NormalizedContains& contains, std::string_view terms, std::string_view brand,
                 std::string_view type);
bool country_ok_by(const NormalizedContains& contains, std::string_view zone,
                   std::string_view platform);

// The filters of relevant in the normalised form in which relevant_by seeks them, made once
// for the many texts of one search.
struct RelevanceFilters {
    RelevanceFilters(std::string_view terms, std::string_view brand, std::string_view type);

    struct ChosenType {
        std::string name;
        std::string normalized;
    };
    // Each only when chosen.
    std::optional<std::string> normalized_brand;
    std::optional<ChosenType> type;
    // The search words of the normalised terms, in order.
    std::vector<std::string> search_words;

    // Every part that relevant_by asks about with these filters.
    std::vector<std::string> keywords() const;
};

bool relevant_by(const NormalizedContains& contains, const RelevanceFilters& filters);

// Every part that country_ok_by asks about for the zone.
std::vector<std::string> country_keywords(std::string_view zone);

}  // namespace quorvane
