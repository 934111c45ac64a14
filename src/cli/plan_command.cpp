#include <iostream>

#include "cli/commands.h"
#include "cli/filters.h"
#include "cli/listing_json.h"
#include "cli/options.h"
#include "services/engine/planning.h"

namespace quorvane::cli {

namespace {

constexpr std::string_view SYNOPSIS =
    "plan [--query Q] [--brand B] [--zone Z] [--platform P] [--type T]";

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

}  // namespace

int run_plan(std::span<const std::string> args) {
    const auto options = Options::parse(args, {"query", "brand", "zone", "platform", "type"}, 0);
    const auto filters = options ? filters_from(*options) : std::nullopt;
    if (!filters) {
        return usage(SYNOPSIS);
    }
    std::cout << json_line(plan_json(plan_search(*filters))) << '\n';
    return 0;
}

}  // namespace quorvane::cli
