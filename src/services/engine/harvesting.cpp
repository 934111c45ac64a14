#include "services/engine/harvesting.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "data/catalog.h"
#include "services/engine/ancestor_texts.h"
#include "services/engine/detail/page_links.h"
#include "services/engine/joined_block_text.h"
#include "services/engine/listing_factory.h"
#include "services/engine/listing_key.h"
#include "services/rules/acceptance.h"
#include "services/text/classify.h"
#include "services/text/normalize.h"
#include "services/text/normalized_search.h"
#include "services/text/price.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

constexpr int MAX_WALK_LEVELS = 6;
constexpr std::size_t MIN_TITLE_LENGTH = 8;
constexpr std::size_t TITLE_FROM_BLOCK_LENGTH = 160;
// Blocks from which the normalised text of "title, space, block" and its model matches are put
// together rather than computed for every link: on a page whose links share one block, that
// block can be the whole page.
constexpr std::size_t LARGE_BLOCK_BYTES = 4096;

// A block shared by many links, whose normalised text and model matches are put together
// from its pieces for each link's title.
struct LargeBlock {
    LargeBlock(const NormalizedDocument& document, std::string_view block)
        : normalized(document, block) {}
    JoinedBlockText normalized;
    std::optional<SharedTextModels> models;
};

// The search of a candidate's normalised text holds the brand names first, one per brand,
// then the type keywords.
constexpr std::size_t TYPE_KEYWORDS_AT = BRANDS.size();

std::vector<std::string> keywords_asked(const RelevanceFilters& relevance, std::string_view zone) {
    std::vector<std::string> keywords = brand_keywords();
    for (const std::vector<std::string>& more :
         {type_keywords(), relevance.keywords(), country_keywords(zone)}) {
        keywords.insert(keywords.end(), more.begin(), more.end());
    }
    return keywords;
}

// What the rules and the classification seek in each candidate of one query, made once.
struct CandidateRules {
    explicit CandidateRules(const PlatformQuery& query)
        : query(query),
          relevance(query.terms, query.brand, query.type),
          search(keywords_asked(relevance, query.zone)) {}
    const PlatformQuery& query;
    RelevanceFilters relevance;
    // Every part that they ask about, sought in one pass over each candidate's text.
    NormalizedSearch search;
};

// relevant and country_ok of "title, space, block" and, when they pass, its classification,
// all from one normalisation of that text, searched once for every part they ask about.
std::optional<Classification> passes_rules(const std::string& title, std::string_view block,
                                           CandidateRules& rules) {
    std::string test_text = title;
    test_text += ' ';
    test_text += block;
    NormalizedSearch& search = rules.search;
    search.read(test_text);
    const NormalizedContains contains = [&search](std::string_view part) {
        return search.contains(part);
    };
    if (!relevant_by(contains, rules.relevance) ||
        !country_ok_by(contains, rules.query.zone, rules.query.platform)) {
        return std::nullopt;
    }
    return Classification{detect_brand_in(search, 0), detect_model(test_text),
                          detect_type_in(search, TYPE_KEYWORDS_AT)};
}

// The same on a large block, with the classification of the accepted link from the same pieces.
std::optional<Classification> passes_rules_on(const std::string& title, std::string_view block,
                                              LargeBlock& large_block,
                                              const TextModelMatches& document_models,
                                              const PlatformQuery& query) {
    const std::string head = large_block.normalized.normalized_head(title);
    const NormalizedContains contains = [&](std::string_view part) {
        return large_block.normalized.contains(head, part);
    };
    if (!relevant_by(contains, query.terms, query.brand, query.type) ||
        !country_ok_by(contains, query.zone, query.platform)) {
        return std::nullopt;
    }
    if (!large_block.models) {
        const std::size_t start = block.data() - document_models.text().data();
        large_block.models.emplace(block, document_models.in_stretch(start, start + block.size()));
    }
    return Classification{detect_brand_by(contains), large_block.models->detect_model_after(title),
                          detect_type_by(contains)};
}

}  // namespace

void extract_from_soup(const PlatformQuery& query, const std::string& base_url,
                       const HtmlDocument& soup, const ListingSink& accept) {
    const std::string& platform = query.platform;
    int accepted = 0;
    std::unordered_set<std::string> seen_keys;
    AncestorTexts ancestors(soup);
    // The document's text normalised in pieces and searched for the model patterns, of which
    // every large block's are put together; made at the first large block.
    std::optional<NormalizedDocument> normalized_document;
    std::optional<TextModelMatches> document_models;
    std::unordered_map<const void*, LargeBlock> large_blocks;
    CandidateRules candidate_rules(query);
    for (const HtmlDocument::Node anchor : soup.links()) {
        if (accepted >= query.limit) {
            break;
        }
        const std::string link = resolve_link(soup, anchor, base_url);
        if (!likely_direct_listing(platform, link)) {
            continue;
        }
        // A link to an ad already listed (the title link after the picture link) is dropped
        // whatever its text gives; every test below is pure, so it need not be run.
        std::string key = listing_key(link);
        if (seen_keys.contains(key)) {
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
        std::optional<Classification> classification;
        if (block_node && block.size() > LARGE_BLOCK_BYTES) {
            if (!normalized_document) {
                normalized_document.emplace(ancestors.document_text());
                document_models.emplace(ancestors.document_text());
            }
            LargeBlock& large_block =
                large_blocks.try_emplace(block_node.id(), *normalized_document, block)
                    .first->second;
            classification = passes_rules_on(title, block, large_block, *document_models, query);
        } else {
            classification = passes_rules(title, block, candidate_rules);
        }
        if (!classification) {
            continue;
        }
        Listing listing = make_listing_with_price(platform, link, title, block, query.zone, price,
                                                  std::move(*classification));
        seen_keys.insert(std::move(key));
        ++accepted;
        accept(std::move(listing));
    }
}

std::vector<Listing> extract_from_soup(const PlatformQuery& query, const std::string& base_url,
                                       const HtmlDocument& soup) {
    std::vector<Listing> listings;
    extract_from_soup(query, base_url, soup,
                      [&listings](Listing&& listing) { listings.push_back(std::move(listing)); });
    return listings;
}

}  // namespace quorvane
