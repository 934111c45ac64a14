#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "services/html/html_document.h"

namespace quorvane {

// What the harvesting asks of an element's text, computed once per element for one page: the
// walk from every link asks the same ancestors again, and their texts can be the whole page.
class AncestorTexts {
  public:
    explicit AncestorTexts(const HtmlDocument& soup) : soup_(soup) {}

    std::string_view text(HtmlDocument::Node node) const { return soup_.text(node); }
    std::size_t length(HtmlDocument::Node node);
    std::int64_t price(HtmlDocument::Node node);

    // extract_price of the node's text, one space and `title`, without copying or searching
    // the node's text again when it holds no currency before its end.
    std::int64_t price_followed_by(HtmlDocument::Node node, std::string_view title);

  private:
    struct Facts {
        std::size_t length = 0;
        std::int64_t price = 0;
        bool has_tail = false;
        // Where the search may begin when the text before its tail holds no currency: the
        // tail is the end from which a price could run on into what follows the text.
        std::size_t tail_context_start = 0;
        bool prefix_holds_currency = false;
    };

    Facts& facts(HtmlDocument::Node node);

    const HtmlDocument& soup_;
    std::unordered_map<const void*, Facts> facts_;
};

}  // namespace quorvane
