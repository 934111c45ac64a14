#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "models/listing.h"
#include "services/engine/search_request.h"
#include "services/html/html_document.h"
#include "services/net/http_session.h"

namespace quorvane {

struct EngineSettings {
    HttpSettings http;
    RequestTimeouts page_timeouts{std::chrono::seconds(14), std::chrono::seconds(60)};
    RequestTimeouts ad_timeouts{std::chrono::seconds(10), std::chrono::seconds(30)};
};

using StatusEntries = std::vector<std::pair<std::string, std::string>>;
using LinkEntries = std::vector<std::pair<std::string, std::string>>;
// The five counters of the statistics strip, in display order:
// annonces, marques, types, pays, plateformes.
using Stats = std::vector<std::pair<std::string, std::int64_t>>;

// Turns the user's filters into listings from up to eleven platforms, queried in parallel.
// One search runs at a time on an engine; status_snapshot() may be called from any thread
// while it runs. cancel() (any thread) aborts the running search and every later one: requests
// in flight fail at once, queued platforms are skipped, and search() returns an empty list
// without replacing last_results.
class SearchEngine {
  public:
    SearchEngine();
    explicit SearchEngine(EngineSettings settings);

    std::vector<Listing> search(const SearchRequest& request);
    // The same search with the filters in their historical order.
    std::vector<Listing> search(const std::string& query = "", const std::string& brand = "Toutes",
                                const std::string& country = "Toutes",
                                const std::string& platform = "Toutes",
                                const std::string& type_filter = "Tous",
                                std::optional<std::int64_t> price_max = std::nullopt,
                                std::optional<std::int64_t> price_min = std::nullopt);

    Stats stats() const;  // of last_results
    Stats stats(const std::vector<Listing>& listings) const;

    StatusEntries status_snapshot() const;
    std::vector<std::string> errors_snapshot() const;
    LinkEntries links_snapshot() const;
    std::vector<Listing> results_snapshot() const;

    void cancel();

    // Planning.
    static std::string build_terms(const std::string& query, const std::string& brand,
                                   const std::string& type);
    static std::vector<std::string> _platforms_for(const std::string& platform,
                                                   const std::string& zone);
    static std::string _search_url(const std::string& platform, const std::string& terms,
                                   const std::string& zone);
    static std::string _country_for(const std::string& platform, const std::string& zone);

    // Harvesting; public for the command-line companion and the tests.
    std::vector<Listing> _fetch_platform(const std::string& platform, const std::string& terms,
                                         const std::string& zone, const std::string& brand,
                                         const std::string& type, int limit);
    std::vector<Listing> _fetch_platform_direct(const std::string& platform,
                                                const std::string& terms, const std::string& zone,
                                                const std::string& brand, const std::string& type,
                                                int limit);
    std::vector<Listing> _fetch_platform_via_web_index(const std::string& platform,
                                                       const std::string& terms,
                                                       const std::string& zone,
                                                       const std::string& brand,
                                                       const std::string& type, int limit);
    static std::vector<Listing> _extract_from_soup(
        const std::string& platform, const std::string& base_url, const HtmlDocument& soup,
        const std::string& terms, const std::string& zone, const std::string& brand,
        const std::string& type, int limit);
    static std::optional<Listing> _make_listing(const std::string& platform,
                                                const std::string& link, const std::string& title,
                                                const std::string& block_text,
                                                const std::string& zone);
    static std::string _clean_redirect_url(const std::string& url);

  private:
    // Each is one step under state_lock.
    void _set_status(const std::string& platform, const std::string& status);
    void _add_error(const std::string& line);
    void _add_link(const std::string& label, const std::string& url);

    EngineSettings settings_;
    HttpSession session;
    mutable std::mutex state_lock;
    std::vector<Listing> last_results;
    std::vector<std::string> last_errors;
    LinkEntries search_links;
    StatusEntries platform_status;  // insertion-ordered
};

}  // namespace quorvane
