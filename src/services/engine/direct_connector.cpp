#include "services/engine/search_engine.h"

namespace quorvane {

std::vector<Listing> SearchEngine::_fetch_platform_direct(const PlatformQuery& query,
                                                          const PlatformPlan& plan) {
    const std::string& platform = query.platform;
    const std::string& url = plan.search_url;
    if (url.empty()) {
        return {};
    }
    _add_link(platform, url);
    const HttpResponse response = session.get(url, settings_.page_timeouts);
    if (!response.ok() || response.is_error_status()) {
        const std::string description = response.ok() ? describe_status(response) : response.error;
        _add_error(platform + ": accès direct impossible (" + description + ")");
        return {};
    }
    const HtmlDocument soup(response.text);
    // Links resolve against the URL asked for, also when redirects led elsewhere.
    return _extract_from_soup(query, url, soup);
}

}  // namespace quorvane
