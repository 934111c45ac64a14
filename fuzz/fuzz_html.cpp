// The nesting pre-scan against gumbo, then the parsed document and the whole harvesting.
#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "services/engine/search_engine.h"
#include "services/html/html_document.h"
#include "services/html/nesting_limit.h"
#include "services/text/unicode_text.h"
#include "support/gumbo_depth.h"

using quorvane::is_valid_utf8;
using quorvane::fuzz::require;
using quorvane::testing::parse_depth;

namespace {

// Small, so that gumbo stays fast on deep inputs.
constexpr std::size_t CAP = 24;
// Well below CAP, so a flattened tree can be told from one that is merely limited.
constexpr std::size_t FLATTENED_DEPTH = 8;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The engine parses decoded bodies, which are valid UTF-8.
    const std::string page = quorvane::to_valid_utf8({reinterpret_cast<const char*>(data), size});

    // The parser's input: the limited copy, or the page itself when it came through unchanged.
    const auto limited_page = [&page](std::size_t max_depth) {
        // limit_nesting gives no value for a page it leaves alone. An empty optional differs from
        // every string, so the check fails only for a copy equal to the page.
        const std::optional<std::string> copy = quorvane::limit_nesting(page, max_depth);
        require(copy != page, "a copy is made only of a page that changes");
        return copy.value_or(page);
    };
    // With no effective cap, this shows what the pre-scan changes whatever the depth. It is the
    // baseline for the comparisons below, in place of the raw page.
    const std::string reference = limited_page(std::numeric_limits<std::size_t>::max());
    const std::string limited = limited_page(CAP);
    // Measured on the tree that gumbo really builds, so the pre-scan is judged by the parser and
    // not by its own count.
    const auto [depth, lifted] = parse_depth(reference);
    if (depth <= CAP && !lifted) {
        require(limited == reference, "a page within the cap comes through byte for byte");
    }
    require(parse_depth(limited).depth <= CAP + quorvane::NESTING_MARGIN,
            "after the pre-scan the tree stays within the cap and its margin");
    const std::string flattened =
        quorvane::limit_nesting(page, CAP, FLATTENED_DEPTH).value_or(page);
    // Up to 24 levels nothing may change, and beyond 24 plus the margin the page must be
    // flattened. In between, either outcome is accepted.
    if (depth <= CAP && !lifted) {
        require(flattened == reference, "a page within the cap is not flattened");
    } else if (depth > CAP + quorvane::NESTING_MARGIN) {
        require(parse_depth(flattened).depth <= FLATTENED_DEPTH + quorvane::NESTING_MARGIN,
                "a page beyond the cap is flattened");
    }

    // Built from the raw page, not from the limited copies, so the document has to cope with deep
    // nesting itself.
    const quorvane::HtmlDocument document(page);
    for (const quorvane::HtmlDocument::Node link : document.links()) {
        require(is_valid_utf8(document.text(link)), "element text is valid UTF-8");
    }
    // The last field, 35, is the limit on listings that is checked next.
    const std::vector<quorvane::Listing> listings = quorvane::SearchEngine::_extract_from_soup(
        {"eBay", "yaesu", "", "Toutes", "Tous", 35}, "https://www.ebay.fr/sch/i.html?_nkw=yaesu",
        document);
    require(listings.size() <= 35, "at most limit listings");
    for (const quorvane::Listing& listing : listings) {
        require(listing.price > 0, "a listing has a positive price");
        require(is_valid_utf8(listing.title), "a title is valid UTF-8");
    }
    return 0;
}
