#pragma once

#include <optional>

#include "cli/options.h"
#include "services/engine/platform_query.h"
#include "services/engine/search_request.h"

namespace quorvane::cli {

// The search filters of the options --query, --brand, --zone, --platform, --type, --price-min
// and --price-max; an absent one keeps its default, the zone being the first of ZONES. Nullopt
// (after a message on stderr for each) when a price bound is not a whole number.
std::optional<SearchRequest> filters_from(const Options& options);

// The filters of one platform's page as the page commands take them: the terms as given by
// --terms (the default terms when absent) rather than built from a query, no limit.
std::optional<PlatformQuery> platform_query_from(const Options& options);

}  // namespace quorvane::cli
