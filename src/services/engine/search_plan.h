#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quorvane {

// What a search asks of one platform, known before anything is fetched.
struct PlatformPlan {
    std::string platform;
    std::string search_url;   // the direct search page; empty when the platform has none
    std::string index_query;  // the web-index query; empty when the platform has no domains
    std::string index_url;    // the web-index request; empty with index_query
    int fallback_limit = 0;   // the most listings the web-index fallback keeps
    std::string country;      // written into the platform's listings

    bool operator==(const PlatformPlan&) const = default;
};

// Everything a search's request decides before the first request is sent.
struct SearchPlan {
    std::string terms;
    std::vector<std::string> labels;      // the platforms queried, in order
    int limit = 0;                        // the most listings one platform's direct page gives
    std::size_t pool_size = 0;            // threads that query the platforms
    std::vector<PlatformPlan> platforms;  // one per label, in the same order

    bool operator==(const SearchPlan&) const = default;
};

}  // namespace quorvane
