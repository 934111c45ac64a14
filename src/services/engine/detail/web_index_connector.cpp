/*
 * Finds a platform's listings in two stages: one results page gives candidate URLs, then the ad
 * pages behind them are fetched one after another until the limit or the end of the window is
 * reached. Only the results page has its link and outcome logged.
 */
#include "services/engine/detail/web_index_connector.h"

#include <algorithm>
#include <unordered_set>

#include "services/engine/listing_key.h"
#include "services/engine/search_texts.h"
#include "services/engine/web_index.h"

namespace quorvane {

namespace {

// Spare candidates make up for ad pages that fail or give no listing.
constexpr int CANDIDATES_PER_LISTING = 2;
// The service's answer when it rate-limits a client: a page without results, not a search
// that found nothing.
constexpr long RATE_LIMITED_STATUS = 202;

SourceOutcome index_outcome(const HttpResponse& response) {
    // Tested before source_outcome because 202 is a success status in HTTP, while here it means
    // that no results were served.
    if (response.ok() && response.status == RATE_LIMITED_STATUS) {
        return {
            SourceOutcomeKind::rate_limited, response.status, HttpErrorKind::none,
            "HTTP 202 : le service limite les requêtes, aucun résultat servi pour " + response.url};
    }
    return source_outcome(response);
}

}  // namespace

std::vector<Listing> fetch_platform_via_web_index(const SearchContext& context,
                                                  const PlatformQuery& query,
                                                  const PlatformPlan& plan) {
    const std::string& platform = query.platform;
    if (plan.index_query.empty()) {
        return {};
    }
    const std::string& request_url = plan.index_url;
    context.log.add_link(platform + std::string(INDEX_LINK_SUFFIX), request_url);
    const HttpResponse response = context.session.get(request_url, context.settings.page_timeouts);
    const SourceOutcome outcome = index_outcome(response);
    context.log.set_index(platform, outcome);
    if (outcome.kind != SourceOutcomeKind::answered) {
        return {};
    }

    // The candidates are owned strings declared outside the block, so the parsed results page can
    // be freed before the ad pages are fetched.
    std::vector<std::string> candidates;
    {
        const HtmlDocument results_page(response.text);
        candidates = web_index_candidates(platform, request_url, results_page);
    }
    // Bounds the requests: with a limit of 5 and 30 candidates, at most 10 are looked at; with 7
    // candidates, all 7.
    const std::size_t window =
        std::min(candidates.size(), static_cast<std::size_t>(query.limit) * CANDIDATES_PER_LISTING);
    std::vector<Listing> output;
    std::unordered_set<std::string> seen_keys;
    for (std::size_t i = 0; i < window && static_cast<int>(output.size()) < query.limit; ++i) {
        const std::string& candidate = candidates[i];
        // A repeated key costs no request but still uses up a place in the window.
        if (!seen_keys.insert(listing_key(candidate)).second) {
            continue;
        }
        const HttpResponse ad = context.session.get(candidate, context.settings.ad_timeouts);
        // A failed ad page leaves no log entry here; the next candidate is tried.
        if (!ad.ok() || ad.status >= 400) {
            continue;
        }
        const HtmlDocument ad_page(ad.text);
        if (auto listing = listing_from_ad_page(query, candidate, read_ad_page(ad_page))) {
            output.push_back(std::move(*listing));
        }
    }
    return output;
}

}  // namespace quorvane
