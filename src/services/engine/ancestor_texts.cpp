#include "services/engine/ancestor_texts.h"

#include <unicode/utf8.h>

#include <string>

#include "services/text/price.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

// Where the text's last run of characters that a price can consume begins.
std::size_t tail_start_of(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::int32_t at = static_cast<std::int32_t>(text.size());
    while (at > 0) {
        std::int32_t before = at;
        UChar32 c = 0;
        U8_PREV_OR_FFFD(bytes, 0, before, c);
        if (!can_be_in_price(static_cast<char32_t>(c))) {
            break;
        }
        at = before;
    }
    return static_cast<std::size_t>(at);
}

std::size_t back_by_code_points(std::string_view text, std::size_t at, std::size_t count) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto offset = static_cast<std::int32_t>(at);
    for (std::size_t i = 0; i < count && offset > 0; ++i) {
        U8_BACK_1(bytes, 0, offset);
    }
    return static_cast<std::size_t>(offset);
}

}  // namespace

AncestorTexts::Facts& AncestorTexts::facts(HtmlDocument::Node node) {
    auto [entry, inserted] = facts_.try_emplace(node.id());
    if (inserted) {
        const std::string_view node_text = soup_.text(node);
        entry->second.length = code_point_length(node_text);
        entry->second.price = extract_price(node_text);
    }
    return entry->second;
}

std::size_t AncestorTexts::length(HtmlDocument::Node node) {
    return facts(node).length;
}

std::int64_t AncestorTexts::price(HtmlDocument::Node node) {
    return facts(node).price;
}

std::int64_t AncestorTexts::price_followed_by(HtmlDocument::Node node, std::string_view title) {
    Facts& node_facts = facts(node);
    const std::string_view node_text = soup_.text(node);
    if (!node_facts.has_tail) {
        const std::size_t tail_start = tail_start_of(node_text);
        node_facts.tail_context_start =
            back_by_code_points(node_text, tail_start, PRICE_LOOK_BEHIND);
        node_facts.prefix_holds_currency = holds_currency(node_text.substr(0, tail_start));
        node_facts.has_tail = true;
    }
    // Without a currency before its tail, no match can lie there, nor start there and run on
    // past the character that ends it: every match in the joined text starts in the tail or
    // the title, and the text before the tail can be left out.
    std::string_view searched = node_text;
    if (!node_facts.prefix_holds_currency) {
        searched = node_text.substr(node_facts.tail_context_start);
    }
    std::string text(searched);
    text += ' ';
    text += title;
    return extract_price(text);
}

}  // namespace quorvane
