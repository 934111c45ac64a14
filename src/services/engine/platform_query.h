#pragma once

#include <string>

#include "data/catalog.h"

namespace quorvane {

// What one platform's work is asked for: the filters of the search, under the same names,
// with the terms already built from them and the most listings to keep.
struct PlatformQuery {
    std::string platform;
    std::string terms;
    std::string zone{ANY_ZONE};
    std::string brand{ANY_BRAND};
    std::string type{ANY_TYPE};
    int limit = 0;

    bool operator==(const PlatformQuery&) const = default;
};

}  // namespace quorvane
