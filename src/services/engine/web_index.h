#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/listing.h"
#include "services/engine/platform_query.h"
#include "services/html/html_document.h"

// The steps of the web-index fallback that read pages, apart from fetching them.
namespace quorvane {

// The links of a web-index results page that lead straight to an ad of the platform, in page
// order, duplicates kept, redirect links unwrapped.
std::vector<std::string> web_index_candidates(std::string_view platform,
                                              std::string_view request_url,
                                              const HtmlDocument& results_page);

// What an ad page says about itself.
struct AdPageReading {
    std::optional<std::string> title_element;  // text of the first title element, if any
    std::optional<std::string> meta_title;     // the og:title or name=title content that won
    std::string title;                         // the meta title if any, else the title element's
    std::string block_text;                    // the page's text, cut to its first 5000 characters
};

AdPageReading read_ad_page(const HtmlDocument& ad_page);

// The listing an ad page gives, if its text passes the acceptance rules and holds a price.
std::optional<Listing> listing_from_ad_page(const PlatformQuery& query, const std::string& url,
                                            const AdPageReading& page);

}  // namespace quorvane
