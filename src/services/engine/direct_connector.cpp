/*
 * Searches one platform directly: builds its URL, records the link, fetches the page and harvests
 * it. The status is recorded before the response is judged, so failed fetches show up there too.
 */
#include "services/engine/search_engine.h"

namespace quorvane {

std::vector<Listing> SearchEngine::_fetch_platform_direct(const std::string& platform,
                                                          const std::string& terms,
                                                          const std::string& zone,
                                                          const std::string& brand,
                                                          const std::string& type, int limit) {
    const std::string url = _search_url(platform, terms, zone);
    if (url.empty()) {
        return {};
    }
    _add_link(platform, url);
    const HttpResponse response = session.get(url, settings_.page_timeouts);
    // 0 stands for a request that got no usable response, as opposed to an HTTP error status.
    _add_page_status(platform, response.ok() ? response.status : 0);
    if (!response.ok() || response.is_error_status()) {
        // A 404 is described from its status, a failed request by the session's error text; either
        // way one error line is added and the result is empty.
        const std::string description = response.ok() ? describe_status(response) : response.error;
        _add_error(platform + ": accès direct impossible (" + description + ")");
        return {};
    }
    const HtmlDocument soup(response.text);
    // Links resolve against the URL asked for, also when redirects led elsewhere.
    return _extract_from_soup(platform, url, soup, terms, zone, brand, type, limit);
}

}  // namespace quorvane
