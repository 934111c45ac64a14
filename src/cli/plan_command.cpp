#include <iostream>

#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/listing_json.h"
#include "cli/options.h"
#include "data/catalog.h"
#include "services/engine/search_engine.h"
#include "services/engine/search_plan.h"

namespace quorvane::cli {

namespace {

constexpr std::array OPTIONS{
    QUERY_OPTION, BRAND_OPTION, ZONE_OPTION, PLATFORM_FILTER_OPTION, TYPE_OPTION,
};

int run_plan(const Options& options) {
    const std::string zone = options.value_or("zone", ZONES.front());
    const std::string platform = options.value_or("platform", ANY_PLATFORM);
    const std::string terms = SearchEngine::build_terms(options.value_or("query", ""),
                                                        options.value_or("brand", ANY_BRAND),
                                                        options.value_or("type", ANY_TYPE));
    const std::vector<std::string> plan = SearchEngine::_platforms_for(platform, zone);
    const int limit = search_limit(platform);

    nlohmann::ordered_json platforms = nlohmann::ordered_json::array();
    for (const std::string& label : plan) {
        const std::string index_query = web_index_query(label, terms, zone);
        platforms.push_back({
            {"platform", label},
            {"search_url", SearchEngine::_search_url(label, terms, zone)},
            {"index_query", index_query},
            {"index_url", index_query.empty() ? std::string() : web_index_url(index_query)},
            {"fallback_limit", fallback_limit(limit)},
            {"country", SearchEngine::_country_for(label, zone)},
        });
    }
    const nlohmann::ordered_json result{
        {"terms", terms},         {"plan", plan},
        {"limit", limit},         {"pool_size", pool_size(plan.size())},
        {"platforms", platforms},
    };
    std::cout << json_line(result) << '\n';
    return 0;
}

}  // namespace

const Command PLAN_COMMAND{
    .name = "plan",
    .summary = "show the terms, platforms and URLs a search would use",
    .options = OPTIONS,
    .run = run_plan,
};

}  // namespace quorvane::cli
