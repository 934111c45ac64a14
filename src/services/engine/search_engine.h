#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "models/listing.h"
#include "services/engine/engine_settings.h"
#include "services/engine/harvesting.h"
#include "services/engine/platform_query.h"
#include "services/engine/search_log.h"
#include "services/engine/search_request.h"
#include "services/engine/statistics.h"
#include "services/html/html_document.h"
#include "services/net/http_session.h"

namespace quorvane {

struct SearchContext;

// Turns the user's filters into listings from the platforms of PLATFORM_TABLE, queried in
// parallel. One search runs at a time on an engine; status_snapshot() may be called from any
// thread while it runs. cancel() (any thread) aborts the running search and every later one:
// requests in flight fail at once, queued platforms are skipped, and search() returns an empty
// list without replacing the last results. cancel_search() stops the running search only.
class SearchEngine {
  public:
    SearchEngine();
    explicit SearchEngine(EngineSettings settings);

    // Platforms named in `skipped` are left out of the plan (a watch backing off from them).
    std::vector<Listing> search(const SearchRequest& request,
                                const std::vector<std::string>& skipped = {});
    // The same search with the filters in their historical order.
    std::vector<Listing> search(const std::string& query = "", const std::string& brand = "Toutes",
                                const std::string& zone = "Toutes",
                                const std::string& platform = "Toutes",
                                const std::string& type = "Tous",
                                std::optional<std::int64_t> price_max = std::nullopt,
                                std::optional<std::int64_t> price_min = std::nullopt);

    Stats stats() const;  // of last_results
    Stats stats(const std::vector<Listing>& listings) const;

    StatusEntries status_snapshot() const;
    // What became of each platform and its sources: the facts behind its status and error lines.
    PlatformReports reports_snapshot() const;
    std::vector<std::string> errors_snapshot() const;
    LinkEntries links_snapshot() const;
    PageStatuses page_statuses_snapshot() const;
    std::vector<Listing> results_snapshot() const;

    void cancel();
    // Aborts the running search, if one runs (any thread): requests in flight fail at once,
    // platforms not yet started are skipped, and search() returns what the platforms that had
    // ended found. The next search runs normally. False when no search was running.
    bool cancel_search();

    // The steps of a search by the names they are known by, each a forward to the function
    // that does it; public for the command-line companion and the tests.
    // Planning (planning.h).
    static std::string build_terms(const std::string& query, const std::string& brand,
                                   const std::string& type);
    static std::vector<std::string> _platforms_for(const std::string& platform,
                                                   const std::string& zone);
    static std::string _search_url(const std::string& platform, const std::string& terms,
                                   const std::string& zone);
    static std::string _country_for(const std::string& platform, const std::string& zone);
    // One platform through this engine's session, reporting to its statuses, errors and links.
    std::vector<Listing> _fetch_platform(const PlatformQuery& query);
    std::vector<Listing> _fetch_platform_direct(const PlatformQuery& query);
    std::vector<Listing> _fetch_platform_via_web_index(const PlatformQuery& query);
    // Harvesting (harvesting.h, listing_factory.h, detail/redirect_url.h).
    static std::vector<Listing> _extract_from_soup(const PlatformQuery& query,
                                                   const std::string& base_url,
                                                   const HtmlDocument& soup);
    static std::optional<Listing> _make_listing(const std::string& platform,
                                                const std::string& link, const std::string& title,
                                                const std::string& block_text,
                                                const std::string& zone);
    static std::string _clean_redirect_url(const std::string& url);

  private:
    // The session, settings and log for the work of one search or one platform.
    SearchContext context();
    void _set_running(bool running);

    EngineSettings settings_;
    HttpSession session_;
    SearchLog log_;
    std::mutex running_lock_;  // guards search_running_ and the session's interruption
    bool search_running_ = false;
    mutable std::mutex results_lock_;
    std::vector<Listing> last_results_;
};

}  // namespace quorvane
