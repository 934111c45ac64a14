#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "models/listing.h"
#include "services/engine/platform_query.h"
#include "services/html/html_document.h"

namespace quorvane {

// How many bytes of text the acceptance tests of one page's links may normalise in all; the
// links past it are left out. Real pages stay far below it. A hostile page (thousands of links
// in one huge block that JoinedBlockText cannot cut) would otherwise take hours.
inline constexpr std::size_t RULE_TEXT_BUDGET = 16 * 1024 * 1024;

// The listings of a platform's search page: its links that lead straight to an ad, priced
// from the text around them and accepted by the rules, in page order, at most query.limit,
// one per listing key. Links resolve against base_url.
std::vector<Listing> extract_from_soup(const PlatformQuery& query, const std::string& base_url,
                                       const HtmlDocument& soup,
                                       std::size_t rule_text_budget = RULE_TEXT_BUDGET);

}  // namespace quorvane
