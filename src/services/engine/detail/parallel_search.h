#pragma once

#include <string>
#include <vector>

#include "models/listing.h"
#include "services/engine/detail/search_context.h"
#include "services/engine/search_request.h"

namespace quorvane {

// Runs the request's plan without the platforms named in `skipped`, one task per platform on a pool
// of plan.pool_size threads, and merges what the platforms give: within the price bounds, without
// excluded words, one listing per listing key (the first to arrive), sorted by platform, price and
// lower-case title. A platform that throws is one error line. Platforms not started when the
// session is cancelled are skipped.
std::vector<Listing> parallel_search(const SearchContext& context, const SearchRequest& request,
                                     const std::vector<std::string>& skipped = {});

}  // namespace quorvane
