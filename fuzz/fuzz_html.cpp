// The nesting pre-scan against gumbo, then the parsed document and the whole harvesting.
#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "services/engine/search_engine.h"
#include "services/html/html_document.h"
#include "services/html/nesting_limit.h"

using quorvane::fuzz::is_valid_utf8;
using quorvane::fuzz::require;

namespace {

// Small, so that gumbo stays fast on deep inputs.
constexpr std::size_t CAP = 24;

struct ParsedDepth {
    std::size_t depth = 0;
    bool lifted = false;  // the adoption agency moved an element up after building it deeper
};

// The depth of gumbo's tree, html, head and body not counted.
ParsedDepth parse_depth(std::string_view html) {
    GumboOutput* const output =
        gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    ParsedDepth result;
    std::vector<std::pair<const GumboNode*, std::size_t>> pending{{output->document, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        const bool element = node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
        if (!element && node->type != GUMBO_NODE_DOCUMENT) {
            continue;
        }
        const bool counted =
            element && node != output->root &&
            !(node->parent == output->root &&
              (node->v.element.tag == GUMBO_TAG_HEAD || node->v.element.tag == GUMBO_TAG_BODY));
        const std::size_t own = depth + (counted ? 1 : 0);
        result.depth = std::max(result.depth, own);
        result.lifted =
            result.lifted ||
            (element && (node->parse_flags & (GUMBO_INSERTION_ADOPTION_AGENCY_MOVED |
                                              GUMBO_INSERTION_ADOPTION_AGENCY_CLONED)) != 0);
        const GumboVector& children =
            element ? node->v.element.children : node->v.document.children;
        for (unsigned i = 0; i < children.length; ++i) {
            pending.emplace_back(static_cast<const GumboNode*>(children.data[i]), own);
        }
    }
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The engine parses decoded bodies, which are valid UTF-8.
    const std::string page = quorvane::to_valid_utf8({reinterpret_cast<const char*>(data), size});

    const std::string reference =
        quorvane::limit_nesting(page, std::numeric_limits<std::size_t>::max());
    const std::string limited = quorvane::limit_nesting(page, CAP);
    const auto [depth, lifted] = parse_depth(reference);
    if (depth <= CAP && !lifted) {
        require(limited == reference, "a page within the cap comes through byte for byte");
    }
    require(parse_depth(limited).depth <= CAP + quorvane::NESTING_MARGIN,
            "after the pre-scan the tree stays within the cap and its margin");

    const quorvane::HtmlDocument document(page);
    for (const quorvane::HtmlDocument::Node link : document.links()) {
        require(is_valid_utf8(document.text(link)), "element text is valid UTF-8");
    }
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
