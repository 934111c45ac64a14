#include "services/engine/detail/direct_connector.h"

#include "services/engine/harvesting.h"
#include "services/engine/search_texts.h"

namespace quorvane {

std::vector<Listing> fetch_platform_direct(const SearchContext& context, const PlatformQuery& query,
                                           const PlatformPlan& plan) {
    const std::string& url = plan.search_url;
    if (url.empty()) {
        return {};
    }
    context.log.add_link(query.platform, url);
    const HttpResponse response = context.session.get(url, context.settings.page_timeouts);
    context.log.add_page_status(query.platform, response.ok() ? response.status : 0);
    if (!response.ok() || response.is_error_status()) {
        const std::string description = response.ok() ? describe_status(response) : response.error;
        context.log.add_error(
            source_failure_line(query.platform, DIRECT_SOURCE_FAILED, description));
        return {};
    }
    const HtmlDocument soup(response.text);
    // Links resolve against the URL asked for, also when redirects led elsewhere.
    return extract_from_soup(query, url, soup);
}

}  // namespace quorvane
