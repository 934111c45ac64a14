/*
 * Runs a search from the user's filters to the stored result list. search() clears the log, marks
 * the engine as running, hands the session, settings and log to parallel_search(), and keeps what
 * comes back unless the session was cancelled. Two locks split the shared state: one pairs the
 * running flag with the session's interruption, the other guards the last results. The snapshot
 * methods can therefore be called while a search runs, and the remaining methods forward single
 * steps to the functions that do them.
 */
#include "services/engine/search_engine.h"

#include "services/engine/detail/direct_connector.h"
#include "services/engine/detail/parallel_search.h"
#include "services/engine/detail/platform_search.h"
#include "services/engine/detail/redirect_url.h"
#include "services/engine/detail/search_context.h"
#include "services/engine/detail/web_index_connector.h"
#include "services/engine/listing_factory.h"
#include "services/engine/planning.h"

namespace quorvane {

SearchEngine::SearchEngine() : SearchEngine(EngineSettings{}) {}

// session_ reads settings_.http, the member, because the parameter has been moved from by then.
// This relies on settings_ being declared before session_ in the class.
SearchEngine::SearchEngine(EngineSettings settings)
    : settings_(std::move(settings)), session_(settings_.http) {}

std::vector<Listing> SearchEngine::search(const SearchRequest& request,
                                          const std::vector<std::string>& skipped) {
    // Returning before log_.clear() keeps the statuses and errors of the previous search readable
    // on a cancelled engine.
    if (session_.cancelled()) {
        return {};
    }
    log_.clear();
    std::vector<Listing> results;
    {
        // While it runs, cancel_search() may interrupt the session; the next search finds it
        // resumed, however this one ends.
        struct Running {
            SearchEngine& engine;
            // The destructor clears the flag even when parallel_search() throws; otherwise
            // cancel_search() would go on interrupting a session with no search on it.
            explicit Running(SearchEngine& running) : engine(running) { engine._set_running(true); }
            ~Running() { engine._set_running(false); }
        } running(*this);
        results = parallel_search(context(), request, skipped);
    }
    // The guard has already called resume(), so an interruption from cancel_search() is over here
    // and its partial results go on to be stored. After cancel() the list is dropped and
    // last_results_ stays as it was.
    if (session_.cancelled()) {
        return {};
    }
    // Locked only for the assignment, so a reader copies either the whole old list or the whole
    // new one and never waits for the network.
    std::lock_guard lock(results_lock_);
    last_results_ = results;
    return results;
}

std::vector<Listing> SearchEngine::search(const std::string& query, const std::string& brand,
                                          const std::string& zone, const std::string& platform,
                                          const std::string& type,
                                          std::optional<std::int64_t> price_max,
                                          std::optional<std::int64_t> price_min) {
    // The parameters take price_max before price_min, while SearchRequest declares price_min
    // first, hence the swap: a call ending in 500, 100 searches from 100 to 500. The last {}
    // excludes no words.
    return search(SearchRequest{query, brand, zone, platform, type, price_min, price_max, {}});
}

// Counts on a copy, so results_lock_ is not held during the counting.
Stats SearchEngine::stats() const {
    return listing_stats(results_snapshot());
}

Stats SearchEngine::stats(const std::vector<Listing>& listings) const {
    return listing_stats(listings);
}

StatusEntries SearchEngine::status_snapshot() const {
    return log_.statuses();
}

PlatformReports SearchEngine::reports_snapshot() const {
    return log_.reports();
}

std::vector<std::string> SearchEngine::errors_snapshot() const {
    return log_.errors();
}

LinkEntries SearchEngine::links_snapshot() const {
    return log_.links();
}

PageStatuses SearchEngine::page_statuses_snapshot() const {
    return log_.page_statuses();
}

std::vector<Listing> SearchEngine::results_snapshot() const {
    std::lock_guard lock(results_lock_);
    return last_results_;
}

void SearchEngine::cancel() {
    session_.cancel();
}

// The flag and resume() change under one lock. If they were separate, cancel_search() could see
// the flag still set and interrupt after resume(), which would stop the next search instead of
// this one.
void SearchEngine::_set_running(bool running) {
    std::lock_guard lock(running_lock_);
    search_running_ = running;
    if (!running) {
        session_.resume();
    }
}

bool SearchEngine::cancel_search() {
    std::lock_guard lock(running_lock_);
    if (search_running_) {
        session_.interrupt();
    }
    return search_running_;
}

SearchContext SearchEngine::context() {
    return {session_, settings_, log_};
}

std::string SearchEngine::build_terms(const std::string& query, const std::string& brand,
                                      const std::string& type) {
    // The qualified name is needed: a plain build_terms would find this static member and call
    // itself without end.
    return quorvane::build_terms(query, brand, type);
}

std::vector<std::string> SearchEngine::_platforms_for(const std::string& platform,
                                                      const std::string& zone) {
    return platforms_for(platform, zone);
}

std::string SearchEngine::_search_url(const std::string& platform, const std::string& terms,
                                      const std::string& zone) {
    return search_url(platform, terms, zone);
}

std::string SearchEngine::_country_for(const std::string& platform, const std::string& zone) {
    return country_for(platform, zone);
}

// Plans the platform afresh from the query. Unlike search(), it neither clears the log nor sets
// the running flag, so its reports add to those already there and cancel_search() does not count
// it as a running search.
std::vector<Listing> SearchEngine::_fetch_platform(const PlatformQuery& query) {
    return fetch_platform(context(), query, plan_platform(query));
}

std::vector<Listing> SearchEngine::_fetch_platform_direct(const PlatformQuery& query) {
    return fetch_platform_direct(context(), query, plan_platform(query));
}

std::vector<Listing> SearchEngine::_fetch_platform_via_web_index(const PlatformQuery& query) {
    return fetch_platform_via_web_index(context(), query, plan_platform(query));
}

std::vector<Listing> SearchEngine::_extract_from_soup(const PlatformQuery& query,
                                                      const std::string& base_url,
                                                      const HtmlDocument& soup) {
    return extract_from_soup(query, base_url, soup);
}

std::optional<Listing> SearchEngine::_make_listing(const std::string& platform,
                                                   const std::string& link,
                                                   const std::string& title,
                                                   const std::string& block_text,
                                                   const std::string& zone) {
    return make_listing(platform, link, title, block_text, zone);
}

std::string SearchEngine::_clean_redirect_url(const std::string& url) {
    return clean_redirect_url(url);
}

}  // namespace quorvane
