#pragma once

#include <string>
#include <vector>

#include "models/listing.h"

namespace quorvane {

// What the worker of one search hands back to the user-interface thread.
struct SearchOutcome {
    enum class Kind { ok, err };
    Kind kind = Kind::ok;
    std::vector<Listing> listings;  // kind ok
    std::string message;            // kind err: the failure's message text
};

}  // namespace quorvane
