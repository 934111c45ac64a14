#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "models/listing.h"

namespace quorvane {

// The seven filter values of one search, in the parameter order of SearchEngine::search.
struct SearchRequest {
    std::string query;
    std::string brand;
    std::string country;
    std::string platform;
    std::string type_filter;
    std::optional<std::int64_t> price_max;
    std::optional<std::int64_t> price_min;
};

// What the worker of one search hands back to the user-interface thread.
struct SearchOutcome {
    enum class Kind { ok, err };
    Kind kind = Kind::ok;
    std::vector<Listing> listings;  // kind ok
    std::string message;            // kind err: the failure's message text
};

}  // namespace quorvane
