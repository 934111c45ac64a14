#pragma once

#include <string>
#include <string_view>

#include "services/html/html_document.h"

namespace quorvane {

// The link of an a element: its href, without the ASCII white space around it that browsers
// drop, resolved against the page URL and unwrapped if it is a web-index redirect link.
std::string resolve_link(const HtmlDocument& page, HtmlDocument::Node anchor,
                         std::string_view page_url);

}  // namespace quorvane
