/*
 * Narrows the requested platforms by the store's back-offs, searches with the rest, and lets the
 * outcome choose between record_run, record_failed_run and no write at all. One `answers` collects
 * the skipped platforms first and the page statuses after the search, so either kind of record
 * gets what was known by then.
 */
#include "services/store/watch_run.h"

#include <exception>

#include "services/engine/platform_failures.h"

namespace quorvane {

WatchRunResult run_saved_search(Store& store, SearchEngine& engine, const std::string& name,
                                const SearchRequest& request, const WatchRunHooks& hooks) {
    WatchRunResult result;
    PlatformAnswers answers;
    std::vector<std::string> asked = SearchEngine::_platforms_for(request.platform, request.zone);
    for (const BackOff& back_off : store.backed_off(name)) {
        // A back-off from a platform that this request does not ask erases nothing, so it is
        // neither reported nor counted as skipped.
        if (std::erase(asked, back_off.platform) > 0) {
            answers.skipped.push_back(back_off.platform);
            if (hooks.skipped) {
                hooks.skipped(back_off);
            }
        }
    }
    if (asked.empty()) {
        store.record_failed_run(name, answers);
        return result;
    }

    const auto stop_requested = [&hooks] { return hooks.stopped && hooks.stopped(); };
    std::vector<Listing> listings;
    try {
        listings = hooks.search ? hooks.search(engine, request, answers.skipped)
                                : engine.search(request, answers.skipped);
    } catch (const std::exception& error) {
        // Tested before the failure is recorded, so that an exception during a cancelled search
        // does not count as a failed run.
        if (stop_requested()) {
            result.outcome = WatchRunOutcome::stopped;
            return result;
        }
        result.search_failure = error.what();
        store.record_failed_run(name, answers);
        result.outcome = WatchRunOutcome::all_failed;
        return result;
    }
    if (stop_requested()) {
        result.outcome = WatchRunOutcome::stopped;  // a cancelled search proves nothing
        return result;
    }
    result.errors = engine.errors_snapshot();
    answers.page_statuses = engine.page_statuses_snapshot();
    if (every_platform_failed(engine)) {
        store.record_failed_run(name, answers);
        result.outcome = WatchRunOutcome::all_failed;
        return result;
    }

    // The hook's answer goes back to record_run and is also kept here, where it decides the
    // outcome. Without a hook the run counts as delivered.
    bool delivered = true;
    result.record =
        store.record_run(name, listings, answers, Shown::mark, [&](const RunRecord& record) {
            delivered = !hooks.deliver || hooks.deliver(record);
            return delivered;
        });
    if (!delivered) {
        result.outcome = WatchRunOutcome::not_delivered;
    }
    return result;
}

}  // namespace quorvane
