/*
 * Turns checked command-line options into the request, settings and query objects of the engine.
 * Defaults for absent options are filled in here, so commands with different option sets can share
 * these functions. platform_query_from builds on filters_from and differs in its terms and limit.
 */
#include "cli/filters.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <string_view>

#include "data/catalog.h"
#include "services/engine/planning_tables.h"

namespace quorvane::cli {

namespace {

// The options that filters_from reads: one added there belongs here too, or has_filters will not
// notice it.
constexpr std::array<std::string_view, 8> FILTER_OPTIONS{
    "query", "brand", "zone", "platform", "type", "price-min", "price-max", "exclude",
};

std::vector<std::string> comma_separated(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream parts(text);
    for (std::string word; std::getline(parts, word, ',');) {
        // Only spaces are trimmed, and inner ones stay: "a, ,b c " gives "a" and "b c".
        const auto first = word.find_first_not_of(' ');
        if (first != std::string::npos) {
            words.push_back(word.substr(first, word.find_last_not_of(' ') - first + 1));
        }
    }
    return words;
}

}  // namespace

SearchRequest filters_from(const Options& options) {
    SearchRequest request;
    request.query = options.value_or("query", "");
    request.brand = options.value_or("brand", ANY_BRAND);
    request.zone = options.value_or("zone", ZONES.front());
    request.platform = options.value_or("platform", ANY_PLATFORM);
    request.type = options.value_or("type", ANY_TYPE);
    // An absent bound stays an empty optional, which differs from a bound of 0.
    request.price_min = options.integer("price-min");
    request.price_max = options.integer("price-max");
    request.exclude = comma_separated(options.value_or("exclude", ""));
    return request;
}

bool has_filters(const Options& options) {
    return std::any_of(FILTER_OPTIONS.begin(), FILTER_OPTIONS.end(),
                       [&options](std::string_view name) { return options.has(name); });
}

EngineSettings engine_settings_of(const Options& options) {
    EngineSettings settings;
    settings.http.proxy = options.value_or("proxy", "");
    settings.http.ca_bundle = options.value_or("ca-bundle", "");
    return settings;
}

PlatformQuery platform_query_from(const Options& options) {
    const SearchRequest filters = filters_from(options);
    // Filled by position: platform, terms, zone, brand, type, then the limit, which a caller that
    // needs one sets afterwards.
    return PlatformQuery{filters.platform, options.value_or("terms", DEFAULT_TERMS),
                         filters.zone,     filters.brand,
                         filters.type,     0};
}

}  // namespace quorvane::cli
