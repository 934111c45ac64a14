#pragma once

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

// What the nesting pre-scan is checked against: the tree gumbo itself builds. Shared by the
// differential test and the HTML fuzz target.
namespace quorvane::testing {

struct ParsedDepth {
    std::size_t depth = 0;
    // Whether the parser dropped or moved part of the tree after building it deeper: the
    // adoption agency moved an element up, or a frameset replaced the body with all in it.
    bool lifted = false;
};

// The depth of the tree that gumbo builds, html, head and body not counted.
inline ParsedDepth parse_depth(std::string_view html) {
    // As the engine parses: each recorded parse error would copy the stack of open elements,
    // which takes gigabytes on a deep page of a few kilobytes.
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* const output = gumbo_parse_with_options(&options, html.data(), html.size());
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
                                              GUMBO_INSERTION_ADOPTION_AGENCY_CLONED)) != 0) ||
            (element && node->parent == output->root && node->v.element.tag == GUMBO_TAG_FRAMESET);
        const GumboVector& children =
            element ? node->v.element.children : node->v.document.children;
        for (unsigned i = 0; i < children.length; ++i) {
            pending.emplace_back(static_cast<const GumboNode*>(children.data[i]), own);
        }
    }
    gumbo_destroy_output(&options, output);
    return result;
}

}  // namespace quorvane::testing
