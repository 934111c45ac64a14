/*
 * Reads the two kinds of page the web-index fallback meets. A results page yields candidate ad
 * links; each ad page is reduced to a title and a bounded text, which must pass the acceptance
 * rules before a listing is made from them.
 */
#include "services/engine/web_index.h"

#include "services/engine/detail/page_links.h"
#include "services/engine/listing_factory.h"
#include "services/rules/acceptance.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

constexpr std::size_t MAX_BLOCK_TEXT_LENGTH = 5000;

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
    // The name=title tag is tried only when no og:title tag exists. An og:title with empty content
    // still ends the search, and the title element's text stays.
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
    // The cut counts code points, not bytes, so an accented letter is never split.
    page.block_text =
        std::string(first_code_points(ad_page.text(ad_page.document()), MAX_BLOCK_TEXT_LENGTH));
    return page;
}

std::optional<Listing> listing_from_ad_page(const PlatformQuery& query, const std::string& url,
                                            const AdPageReading& page) {
    // Title and text are tested together, so a search word found in either one counts.
    const std::string test_text = page.title + " " + page.block_text;
    if (!relevant(test_text, query.terms, query.brand, query.type) ||
        !country_ok(test_text, query.zone, query.platform)) {
        return std::nullopt;
    }
    return make_listing(query.platform, url, page.title, page.block_text, query.zone);
}

}  // namespace quorvane
