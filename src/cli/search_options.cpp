/*
 * Translates parsed options into the structures the engine takes: a SearchRequest for the filters
 * and EngineSettings for the network. A text filter that was not given keeps the request's own
 * default, except the zone, which falls back to the first entry of ZONES. has_filters looks at
 * presence alone, so a filter given with its default value still counts.
 */
#include "cli/search_options.h"

#include <array>
#include <sstream>
#include <string_view>

#include "data/catalog.h"

namespace quorvane::cli {

namespace {

// Keep in step with the options search_request_of reads: has_filters does not notice a filter
// missing here.
constexpr std::array<std::string_view, 8> FILTER_OPTIONS{
    "query", "brand", "zone", "platform", "type", "price-min", "price-max", "exclude",
};

std::vector<std::string> comma_separated(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream parts(text);
    for (std::string word; std::getline(parts, word, ',');) {
        // Only spaces are trimmed, and parts without anything else are dropped: " a b , ,c" gives
        // "a b" and "c".
        const auto first = word.find_first_not_of(' ');
        if (first != std::string::npos) {
            words.push_back(word.substr(first, word.find_last_not_of(' ') - first + 1));
        }
    }
    return words;
}

}  // namespace

SearchRequest search_request_of(const Options& options) {
    SearchRequest request;
    request.query = options.value_or("query", request.query);
    request.brand = options.value_or("brand", request.brand);
    request.zone = options.value_or("zone", ZONES.front());
    request.platform = options.value_or("platform", request.platform);
    request.type = options.value_or("type", request.type);
    request.exclude = comma_separated(options.value_or("exclude", ""));
    // A price not given stays nullopt, which differs from a bound of 0.
    request.price_min = options.integer("price-min");
    request.price_max = options.integer("price-max");
    return request;
}

bool has_filters(const Options& options) {
    for (const std::string_view name : FILTER_OPTIONS) {
        if (options.has(name)) {
            return true;
        }
    }
    return false;
}

EngineSettings engine_settings_of(const Options& options) {
    EngineSettings settings;
    settings.http.proxy = options.value_or("proxy", "");
    settings.http.ca_bundle = options.value_or("ca-bundle", "");
    return settings;
}

}  // namespace quorvane::cli
