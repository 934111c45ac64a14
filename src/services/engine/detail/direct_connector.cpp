/*
 * Turns a platform's prepared search URL into listings with a single GET, telling the shared log
 * first the link and then how the fetch ended. Only a page classed as answered is parsed and
 * harvested.
 */
#include "services/engine/detail/direct_connector.h"

#include "services/engine/harvesting.h"

namespace quorvane {

std::vector<Listing> fetch_platform_direct(const SearchContext& context, const PlatformQuery& query,
                                           const PlatformPlan& plan) {
    const std::string& url = plan.search_url;
    // Without a URL the log gets neither a link nor an outcome.
    if (url.empty()) {
        return {};
    }
    context.log.add_link(query.platform, url);
    const HttpResponse response = context.session.get(url, context.settings.page_timeouts);
    const SourceOutcome outcome = source_outcome(response);
    context.log.set_direct(query.platform, outcome);
    if (outcome.kind != SourceOutcomeKind::answered) {
        return {};
    }
    const HtmlDocument soup(response.text);
    // Links resolve against the URL asked for, also when redirects led elsewhere.
    return extract_from_soup(query, url, soup);
}

}  // namespace quorvane
