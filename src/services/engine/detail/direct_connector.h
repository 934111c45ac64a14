#pragma once

#include <vector>

#include "models/listing.h"
#include "services/engine/detail/search_context.h"
#include "services/engine/platform_query.h"
#include "services/engine/search_plan.h"

namespace quorvane {

// The listings of the platform's own search page: fetched from plan.search_url, recorded
// among the links, harvested. A failed fetch is one error line and no listing.
std::vector<Listing> fetch_platform_direct(const SearchContext& context, const PlatformQuery& query,
                                           const PlatformPlan& plan);

}  // namespace quorvane
