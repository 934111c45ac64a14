#pragma once

#include <vector>

#include "models/listing.h"
#include "services/engine/detail/search_context.h"
#include "services/engine/platform_query.h"
#include "services/engine/search_plan.h"

namespace quorvane {

// The listings the web index finds for the platform: the results page of plan.index_url,
// then the ad pages of its first candidates, at most query.limit listings. A failed results
// page is one error line and no listing; a failed ad page is skipped.
std::vector<Listing> fetch_platform_via_web_index(const SearchContext& context,
                                                  const PlatformQuery& query,
                                                  const PlatformPlan& plan);

}  // namespace quorvane
