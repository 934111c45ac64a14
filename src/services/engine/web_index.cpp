#include "services/engine/web_index.h"

#include <unordered_set>

#include "services/engine/listing_key.h"
#include "services/engine/page_links.h"
#include "services/engine/search_engine.h"
#include "services/rules/acceptance.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

constexpr std::size_t MAX_BLOCK_TEXT_LENGTH = 5000;
constexpr int CANDIDATES_PER_LISTING = 2;
// The service's answer when it rate-limits a client: a page without results, not a search
// that found nothing.
constexpr long RATE_LIMITED_STATUS = 202;

std::string index_failure(const HttpResponse& response) {
    if (!response.ok()) {
        return response.error;
    }
    if (response.status == RATE_LIMITED_STATUS) {
        return "HTTP 202 : le service limite les requêtes, aucun résultat servi pour " +
               response.url;
    }
    if (response.is_error_status()) {
        return describe_status(response);
    }
    return {};
}

}  // namespace

std::vector<std::string> web_index_candidates(std::string_view platform,
                                              std::string_view request_url,
                                              const HtmlDocument& results_page) {
    std::vector<std::string> candidates;
    for (const HtmlDocument::Node anchor : results_page.links()) {
        std::string link = resolve_link(results_page, anchor, request_url);
        if (likely_direct_listing(platform, link)) {
            candidates.push_back(std::move(link));
        }
    }
    return candidates;
}

AdPageReading read_ad_page(const HtmlDocument& ad_page) {
    AdPageReading page;
    page.title_element = ad_page.title();
    page.title = page.title_element.value_or("");
    HtmlDocument::Node meta = ad_page.first_meta("property", "og:title");
    if (!meta) {
        meta = ad_page.first_meta("name", "title");
    }
    if (meta) {
        const std::string_view content = ad_page.attribute(meta, "content").value_or("");
        if (!content.empty()) {
            page.meta_title = std::string(content);
            page.title = *page.meta_title;
        }
    }
    page.block_text =
        std::string(first_code_points(ad_page.text(ad_page.document()), MAX_BLOCK_TEXT_LENGTH));
    return page;
}

std::optional<Listing> listing_from_ad_page(const PlatformQuery& query, const std::string& url,
                                            const AdPageReading& page) {
    const std::string test_text = page.title + " " + page.block_text;
    if (!relevant(test_text, query.terms, query.brand, query.type) ||
        !country_ok(test_text, query.zone, query.platform)) {
        return std::nullopt;
    }
    return SearchEngine::_make_listing(query.platform, url, page.title, page.block_text,
                                       query.zone);
}

std::vector<Listing> SearchEngine::_fetch_platform_via_web_index(const PlatformQuery& query,
                                                                 const PlatformPlan& plan) {
    const std::string& platform = query.platform;
    if (plan.index_query.empty()) {
        return {};
    }
    const std::string& request_url = plan.index_url;
    _add_link(platform + " index", request_url);
    const HttpResponse response = session.get(request_url, settings_.page_timeouts);
    if (const std::string failure = index_failure(response); !failure.empty()) {
        _add_error(platform + ": index web impossible (" + failure + ")");
        return {};
    }

    std::vector<std::string> candidates;
    {
        const HtmlDocument results_page(response.text);
        candidates = web_index_candidates(platform, request_url, results_page);
    }
    const std::size_t window =
        std::min(candidates.size(), static_cast<std::size_t>(query.limit) * CANDIDATES_PER_LISTING);
    std::vector<Listing> output;
    std::unordered_set<std::string> seen_keys;
    for (std::size_t i = 0; i < window && static_cast<int>(output.size()) < query.limit; ++i) {
        const std::string& candidate = candidates[i];
        if (!seen_keys.insert(listing_key(candidate)).second) {
            continue;
        }
        const HttpResponse ad = session.get(candidate, settings_.ad_timeouts);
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
