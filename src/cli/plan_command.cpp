/*
 * Turns the search filters of the command line into a plan and prints it as JSON on stdout.
 * run_plan builds the request, gives it to plan_search and passes the result through plan_json,
 * while PLAN_COMMAND ties that function to its option table.
 */
#include <iostream>

#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/filters.h"
#include "cli/listing_json.h"
#include "cli/options.h"
#include "services/engine/planning.h"

namespace quorvane::cli {

namespace {

// --price-min, --price-max and --exclude are not listed, so the parser refuses them here as
// unknown options.
constexpr std::array OPTIONS{
    QUERY_OPTION, BRAND_OPTION, ZONE_OPTION, PLATFORM_FILTER_OPTION, TYPE_OPTION,
};

// ordered_json keeps keys in the order they are written, so moving an entry changes the output.
nlohmann::ordered_json plan_json(const SearchPlan& plan) {
    nlohmann::ordered_json platforms = nlohmann::ordered_json::array();
    for (const PlatformPlan& platform : plan.platforms) {
        platforms.push_back({
            {"platform", platform.platform},
            {"search_url", platform.search_url},
            {"index_query", platform.index_query},
            {"index_url", platform.index_url},
            {"fallback_limit", platform.fallback_limit},
            {"country", platform.country},
        });
    }
    return {
        {"terms", plan.terms},         {"plan", plan.labels},    {"limit", plan.limit},
        {"pool_size", plan.pool_size}, {"platforms", platforms},
    };
}

int run_plan(const Options& options) {
    std::cout << json_line(plan_json(plan_search(filters_from(options)))) << '\n';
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
