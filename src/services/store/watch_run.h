#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/engine/search_engine.h"
#include "services/store/store.h"

namespace quorvane {

// What one run of a saved search came to.
enum class WatchRunOutcome {
    done,           // recorded (or nothing to ask: every platform backed off)
    all_failed,     // the search failed or every platform failed; only the back-offs moved on
    stopped,        // cancelled: nothing recorded
    not_delivered,  // the events could not be handed on: nothing of the run kept
};

// How a run talks to its caller; every member may be left empty.
struct WatchRunHooks {
    // Called for each backed-off platform, before the search.
    std::function<void(const BackOff&)> skipped;
    // Whether a stop was asked for, checked after the search.
    std::function<bool()> stopped;
    // The engine's search; SearchEngine::search by default.
    std::function<std::vector<Listing>(SearchEngine&, const SearchRequest&,
                                       const std::vector<std::string>& skipped)>
        search;
    // Called with the record inside the run's transaction: false keeps nothing of the run.
    std::function<bool(const RunRecord&)> deliver;
};

struct WatchRunResult {
    WatchRunOutcome outcome = WatchRunOutcome::done;
    std::optional<std::string> search_failure;  // what the search threw
    std::vector<std::string> errors;            // the engine's error lines of a finished search
    RunRecord record;                           // outcome done
};

// One run of the saved search `name` with `request`: leaves out the platforms it is backed
// off from, searches, and records the run when at least one platform answered, the failed run
// otherwise (so that a failure is never a search's starting point). StoreError escapes.
WatchRunResult run_saved_search(Store& store, SearchEngine& engine, const std::string& name,
                                const SearchRequest& request, const WatchRunHooks& hooks = {});

}  // namespace quorvane
