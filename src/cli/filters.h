#pragma once

#include "cli/options.h"
#include "services/engine/engine_settings.h"
#include "services/engine/platform_query.h"
#include "services/engine/search_request.h"

namespace quorvane::cli {

// The search filters of the options --query, --brand, --zone, --platform, --type, --price-min,
// --price-max and --exclude (comma-separated words, trimmed, blank ones dropped), as the
// command's option kinds accepted them; an absent one keeps its default, the zone being the
// first of ZONES.
SearchRequest filters_from(const Options& options);

// Whether any of those filter options was given.
bool has_filters(const Options& options);

// The network options --proxy and --ca-bundle.
EngineSettings engine_settings_of(const Options& options);

// The filters of one platform's page as the page commands take them: the terms as given by
// --terms (the default terms when absent) rather than built from a query, no limit.
PlatformQuery platform_query_from(const Options& options);

}  // namespace quorvane::cli
