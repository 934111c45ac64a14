#include "services/engine/harvesting.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "services/engine/ancestor_texts.h"
#include "services/engine/detail/page_links.h"
#include "services/engine/joined_block_text.h"
#include "services/engine/listing_factory.h"
#include "services/engine/listing_key.h"
#include "services/rules/acceptance.h"
#include "services/text/price.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

constexpr int MAX_WALK_LEVELS = 6;
constexpr std::size_t MIN_TITLE_LENGTH = 8;
constexpr std::size_t TITLE_FROM_BLOCK_LENGTH = 160;
// Blocks from which the normalised text of "title, space, block" is put together rather than
// normalised for every link: on a page whose links share one block, that block can be the
// whole page.
constexpr std::size_t LARGE_BLOCK_BYTES = 4096;

// Bytes of text that passes_rules normalises for this link.
std::size_t rule_text_bytes(const std::string& title, std::string_view block,
                            const JoinedBlockText* large_block) {
    const bool cut = large_block != nullptr && large_block->can_cut();
    return title.size() + 1 + (cut ? large_block->head_bytes() : block.size());
}

// relevant and country_ok of "title, space, block".
bool passes_rules(const std::string& title, std::string_view block, JoinedBlockText* large_block,
                  const PlatformQuery& query) {
    if (large_block != nullptr && large_block->can_cut()) {
        const std::string head = large_block->normalized_head(title);
        const NormalizedContains contains = [&](std::string_view part) {
            return large_block->contains(head, part);
        };
        return relevant_by(contains, query.terms, query.brand, query.type) &&
               country_ok_by(contains, query.zone, query.platform);
    }
    std::string test_text = title;
    test_text += ' ';
    test_text += block;
    return relevant(test_text, query.terms, query.brand, query.type) &&
           country_ok(test_text, query.zone, query.platform);
}

}  // namespace

std::vector<Listing> extract_from_soup(const PlatformQuery& query, const std::string& base_url,
                                       const HtmlDocument& soup, std::size_t rule_text_budget) {
    const std::string& platform = query.platform;
    std::vector<Listing> output;
    std::unordered_set<std::string> seen_keys;
    AncestorTexts ancestors(soup);
    std::unordered_map<const void*, JoinedBlockText> large_blocks;
    for (const HtmlDocument::Node anchor : soup.links()) {
        if (static_cast<int>(output.size()) >= query.limit) {
            break;
        }
        const std::string link = resolve_link(soup, anchor, base_url);
        if (!likely_direct_listing(platform, link)) {
            continue;
        }

        const std::string_view anchor_text = soup.text(anchor);
        std::string title(anchor_text);
        std::string_view block = anchor_text;
        std::size_t block_length = code_point_length(block);
        HtmlDocument::Node block_node;
        HtmlDocument::Node current = anchor;
        for (int level = 0; level < MAX_WALK_LEVELS; ++level) {
            const HtmlDocument::Node parent = soup.parent(current);
            if (!parent) {
                break;
            }
            if (ancestors.length(parent) > block_length) {
                block = ancestors.text(parent);
                block_length = ancestors.length(parent);
                block_node = parent;
            }
            if (ancestors.price(parent) != 0) {
                break;
            }
            current = parent;
        }
        if (code_point_length(title) < MIN_TITLE_LENGTH) {
            title = std::string(first_code_points(block, TITLE_FROM_BLOCK_LENGTH));
        }

        // The price decides first: it is the cheap test on a page whose links share one huge
        // block text, and all tests are pure, so the order changes no result.
        const std::int64_t price = block_node ? ancestors.price_followed_by(block_node, title)
                                              : extract_price(std::string(block) + " " + title);
        if (price <= 0) {
            continue;
        }
        JoinedBlockText* large_block = nullptr;
        if (block_node && block.size() > LARGE_BLOCK_BYTES) {
            large_block = &large_blocks.try_emplace(block_node.id(), block).first->second;
        }
        const std::size_t rule_text = rule_text_bytes(title, block, large_block);
        if (rule_text > rule_text_budget) {
            continue;
        }
        rule_text_budget -= rule_text;
        if (!passes_rules(title, block, large_block, query)) {
            continue;
        }
        Listing listing = make_listing_with_price(platform, link, title, block, query.zone, price);
        if (seen_keys.insert(listing_key(listing.url)).second) {
            output.push_back(std::move(listing));
        }
    }
    return output;
}

}  // namespace quorvane
