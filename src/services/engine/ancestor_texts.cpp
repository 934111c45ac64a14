#include "services/engine/ancestor_texts.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <string>

#include "services/text/price.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

// More digits than an int64 price can hold.
constexpr std::size_t OVERFLOW_DIGITS = 19;

// Characters that can stand inside a price match: digits, separators and the letters and
// signs of the currencies.
bool can_be_in_price(UChar32 c) {
    if (u_isdigit(c) || is_unicode_space(static_cast<char32_t>(c))) {
        return true;
    }
    switch (c) {
        case U'.':
        case U'€':
        case U'£':
        case U'e':
        case U'u':
        case U'r':
        case U'o':
        case U'c':
        case U'h':
        case U'f':
        case U'E':
        case U'U':
        case U'R':
        case U'O':
        case U'C':
        case U'H':
        case U'F':
            return true;
        default:
            return false;
    }
}

std::size_t tail_start_of(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    std::int32_t at = static_cast<std::int32_t>(text.size());
    while (at > 0) {
        std::int32_t before = at;
        UChar32 c = 0;
        U8_PREV_OR_FFFD(bytes, 0, before, c);
        if (!can_be_in_price(c)) {
            break;
        }
        at = before;
    }
    return static_cast<std::size_t>(at);
}

// Counts digits over runs of digits, white space and dots: a conservative test for a grouped
// number too long for a price.
bool has_overflowing_number(std::string_view text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::int32_t>(text.size());
    std::size_t digits = 0;
    for (std::int32_t at = 0; at < size;) {
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(bytes, at, size, c);
        if (u_isdigit(c)) {
            if (++digits >= OVERFLOW_DIGITS) {
                return true;
            }
        } else if (c != U'.' && !is_unicode_space(static_cast<char32_t>(c))) {
            digits = 0;
        }
    }
    return false;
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
        node_facts.tail_start = tail_start_of(node_text);
        node_facts.has_overflowing_number = has_overflowing_number(node_text);
        node_facts.has_tail = true;
    }
    // A price found in the text itself, or a match that gave no price, may still be changed or
    // decided by what follows it: only a text without any match can be skipped up to its tail,
    // since no match can start before the tail and run on past it.
    std::string_view searched = node_text;
    if (node_facts.price == 0 && !node_facts.has_overflowing_number) {
        searched = node_text.substr(node_facts.tail_start);
    }
    std::string text(searched);
    text += ' ';
    text += title;
    return extract_price(text);
}

}  // namespace quorvane
