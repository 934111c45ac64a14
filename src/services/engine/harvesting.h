#pragma once

#include <functional>
#include <string>
#include <vector>

#include "models/listing.h"
#include "services/engine/platform_query.h"
#include "services/html/html_document.h"

namespace quorvane {

// The listings of a platform's search page: its links that lead straight to an ad, priced
// from the text around them and accepted by the rules, in page order, at most query.limit,
// one per listing key. Links resolve against base_url.
std::vector<Listing> extract_from_soup(const PlatformQuery& query, const std::string& base_url,
                                       const HtmlDocument& soup);

// The same listings handed to `accept` one by one as they are made, so that a caller that only
// writes them out need not hold them all.
using ListingSink = std::function<void(Listing&&)>;
void extract_from_soup(const PlatformQuery& query, const std::string& base_url,
                       const HtmlDocument& soup, const ListingSink& accept);

}  // namespace quorvane
