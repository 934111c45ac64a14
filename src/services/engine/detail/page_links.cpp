/*
 * Turns the raw href of an anchor into the URL that harvesting works on: trimmed, then resolved,
 * then unwrapped.
 */
#include "services/engine/detail/page_links.h"

#include "services/engine/detail/redirect_url.h"
#include "services/net/url.h"

namespace quorvane {

namespace {

std::string_view strip_ascii_space(std::string_view text) {
    constexpr std::string_view SPACE = " \t\n\f\r";
    const std::size_t first = text.find_first_not_of(SPACE);
    // Blank text must leave here, as npos cannot serve as a start offset.
    if (first == std::string_view::npos) {
        return {};
    }
    // For " /ad " first is 1 and the last kept index 3, so the length is 3.
    return text.substr(first, text.find_last_not_of(SPACE) - first + 1);
}

}  // namespace

std::string resolve_link(const HtmlDocument& page, HtmlDocument::Node anchor,
                         std::string_view page_url) {
    const std::string_view href = strip_ascii_space(page.attribute(anchor, "href").value_or(""));
    return clean_redirect_url(resolve_url(page_url, href));
}

}  // namespace quorvane
