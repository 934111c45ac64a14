#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/catalog.h"

namespace quorvane {

// The user's filters for one search, as the window, the command line and a saved search hold
// them; SearchEngine::search takes it whole and hands it on to each platform's work.
struct SearchRequest {
    std::string query;
    std::string brand{ANY_BRAND};
    std::string zone{ANY_ZONE};
    std::string platform{ANY_PLATFORM};
    std::string type{ANY_TYPE};
    std::optional<std::int64_t> price_min;
    std::optional<std::int64_t> price_max;
    // Words of which none may stand in an ad's normalised title; blank ones are ignored.
    std::vector<std::string> exclude;

    bool operator==(const SearchRequest&) const = default;
};

}  // namespace quorvane
