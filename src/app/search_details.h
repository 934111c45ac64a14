#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "models/listing.h"
#include "services/engine/platform_report.h"

namespace quorvane {

// How one platform of the last search went, in words for the user.
struct PlatformOutcome {
    std::string platform;
    std::size_t listings = 0;  // rows of the results that come from it
    bool failed = false;       // it answered nothing: its task failed, or every source it asked
    std::string explanation;
};

// Every platform of the last search, in the engine's status order, from the engine's reports
// and the listings the search returned.
std::vector<PlatformOutcome> platform_outcomes(const PlatformReports& reports,
                                               const std::vector<Listing>& results);

// True when at least one platform was asked and every one failed.
bool every_platform_failed(const std::vector<PlatformOutcome>& outcomes);

// Why a source gave no page, in plain words: an HTTP 403 or 429 is the site refusing automated
// access, and so on; a failure without words of its own keeps its description.
std::string plain_failure(const SourceOutcome& source);

}  // namespace quorvane
