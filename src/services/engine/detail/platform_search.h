#pragma once

#include <vector>

#include "models/listing.h"
#include "services/engine/detail/search_context.h"
#include "services/engine/platform_query.h"
#include "services/engine/search_plan.h"

namespace quorvane {

// One platform's listings: its own search page first, the web index (with plan.fallback_limit)
// when that gives none. Sets the platform's status to what it found.
std::vector<Listing> fetch_platform(const SearchContext& context, const PlatformQuery& query,
                                    const PlatformPlan& plan);

}  // namespace quorvane
