#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "models/listing.h"
#include "services/engine/search_log.h"

namespace quorvane {

// How one platform of the last search went, in words for the user.
struct PlatformOutcome {
    std::string platform;
    std::size_t listings = 0;  // rows of the results that come from it
    bool failed = false;       // it answered nothing: its task failed, or every source it asked
    std::string explanation;
};

// Every platform of the last search, in the engine's status order, from the engine's
// statuses, error lines and requested links and the listings the search returned.
std::vector<PlatformOutcome> platform_outcomes(const StatusEntries& statuses,
                                               const std::vector<std::string>& errors,
                                               const LinkEntries& links,
                                               const std::vector<Listing>& results);

// True when at least one platform was asked and every one failed.
bool every_platform_failed(const std::vector<PlatformOutcome>& outcomes);

// A request's failure description (the engine's text) in plain words: an HTTP 403 or 429 is
// the site refusing automated access, and so on; unknown texts are kept as they are.
std::string plain_failure(std::string_view description);

}  // namespace quorvane
