#pragma once

#include "cli/options.h"
#include "services/engine/search_engine.h"
#include "services/engine/search_request.h"

namespace quorvane::cli {

// The filters of --query, --brand, --zone (default Monde, as for search), --platform, --type,
// --price-min, --price-max and --exclude (comma-separated words).
SearchRequest search_request_of(const Options& options);

// Whether any of those filter options was given.
bool has_filters(const Options& options);

// The network options --proxy and --ca-bundle.
EngineSettings engine_settings_of(const Options& options);

}  // namespace quorvane::cli
