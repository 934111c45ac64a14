#include "cli/filters.h"

#include "data/catalog.h"
#include "services/engine/planning_tables.h"

namespace quorvane::cli {

SearchRequest filters_from(const Options& options) {
    SearchRequest request;
    request.query = options.value_or("query", "");
    request.brand = options.value_or("brand", ANY_BRAND);
    request.zone = options.value_or("zone", ZONES.front());
    request.platform = options.value_or("platform", ANY_PLATFORM);
    request.type = options.value_or("type", ANY_TYPE);
    request.price_min = options.integer("price-min");
    request.price_max = options.integer("price-max");
    return request;
}

PlatformQuery platform_query_from(const Options& options) {
    const SearchRequest filters = filters_from(options);
    return PlatformQuery{filters.platform, options.value_or("terms", DEFAULT_TERMS),
                         filters.zone,     filters.brand,
                         filters.type,     0};
}

}  // namespace quorvane::cli
