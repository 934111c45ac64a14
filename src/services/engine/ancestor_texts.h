#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "services/html/html_document.h"

namespace quorvane {

// What the harvesting asks of an element's text, for one page. Every element's text is a
// stretch of the document's text, and the walk from every link asks the ancestors again, whose
// texts can be the whole page: so the document's text is read once, into its runs of
// characters that can hold a price, and each question about a stretch costs a search in at most
// a few of those runs, however deep the page and however long the stretch.
class AncestorTexts {
  public:
    explicit AncestorTexts(const HtmlDocument& soup);

    std::string_view text(HtmlDocument::Node node) const { return soup_.text(node); }
    // The document's text, of which every element's text is a stretch.
    std::string_view document_text() const { return document_text_; }
    // In code points.
    std::size_t length(HtmlDocument::Node node) const;
    // extract_price of the node's text.
    std::int64_t price(HtmlDocument::Node node) const;
    // extract_price of the node's text, one space and `title`.
    std::int64_t price_followed_by(HtmlDocument::Node node, std::string_view title) const;

  private:
    // A maximal run of characters that can be in a price and that holds a currency; only such
    // runs can hold a match.
    struct Run {
        std::size_t start = 0;
        std::size_t end = 0;
        // Where a search of the run alone starts, so that the look-behinds see what they see in
        // the whole text.
        std::size_t context_start = 0;
        std::optional<std::int64_t> price;  // of the run searched alone
    };

    struct Stretch {
        std::size_t start = 0;
        std::size_t end = 0;
    };
    Stretch stretch_of(HtmlDocument::Node node) const;
    // The leftmost match of the stretch's text alone, as find_price would give it.
    std::optional<std::int64_t> first_price(Stretch stretch) const;
    std::optional<std::int64_t> search(std::size_t from, std::size_t to) const;
    std::size_t code_points_before(std::size_t offset) const;

    const HtmlDocument& soup_;
    std::string_view document_text_;
    std::vector<Run> runs_;
    // For each run, the first run from it on that holds a match alone (runs_.size() if none).
    std::vector<std::size_t> next_priced_run_;
    // Continuation bytes before each 64-byte block of the document's text.
    std::vector<std::size_t> continuation_bytes_before_block_;
};

}  // namespace quorvane
