#include "cli/filters.h"

#include "data/catalog.h"
#include "services/engine/planning_tables.h"

namespace quorvane::cli {

std::optional<SearchRequest> filters_from(const Options& options) {
    SearchRequest request;
    request.query = options.value_or("query", "");
    request.brand = options.value_or("brand", ANY_BRAND);
    request.zone = options.value_or("zone", ZONES.front());
    request.platform = options.value_or("platform", ANY_PLATFORM);
    request.type = options.value_or("type", ANY_TYPE);
    bool bad = false;
    request.price_min = options.integer("price-min", bad);
    request.price_max = options.integer("price-max", bad);
    if (bad) {
        return std::nullopt;
    }
    return request;
}

std::optional<PlatformQuery> platform_query_from(const Options& options) {
    const auto filters = filters_from(options);
    if (!filters) {
        return std::nullopt;
    }
    return PlatformQuery{filters->platform, options.value_or("terms", DEFAULT_TERMS),
                         filters->zone,     filters->brand,
                         filters->type,     0};
}

}  // namespace quorvane::cli
