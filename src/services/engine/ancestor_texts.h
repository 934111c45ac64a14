#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/html/html_document.h"

namespace quorvane {

// What the harvesting asks of an element's text, for one page. Every element's text is a
// stretch of the document's text, and the walk from every link asks the ancestors again, whose
// texts can be the whole page: so the document's text is read once, into its runs of
// characters that can hold a price, and each question about a stretch costs a search in at most
// a few of those runs, however deep the page and however long the stretch.
//
// The text is read forward only as far as the questions asked need: the harvesting stops after
// a few listings on most pages, and the links ask their ancestors in document order.
class AncestorTexts {
  public:
    explicit AncestorTexts(const HtmlDocument& soup);

    std::string_view text(HtmlDocument::Node node) const { return soup_.text(node); }
    // The document's text, of which every element's text is a stretch.
    std::string_view document_text() const { return document_text_; }
    // In code points.
    std::size_t length(HtmlDocument::Node node);
    // extract_price of the node's text.
    std::int64_t price(HtmlDocument::Node node);
    // extract_price of the node's text, one space and `title`.
    std::int64_t price_followed_by(HtmlDocument::Node node, std::string_view title);

  private:
    // A maximal run of characters that can be in a price and that holds a currency; only such
    // runs can hold a match.
    struct Run {
        std::size_t start = 0;
        std::size_t end = 0;
        // Where a search of the run alone starts, so that the look-behinds see what they see in
        // the whole text.
        std::size_t context_start = 0;
        std::optional<std::int64_t> price;  // of the run searched alone, once searched
    };

    struct Stretch {
        std::size_t start = 0;
        std::size_t end = 0;
    };
    Stretch stretch_of(HtmlDocument::Node node) const;
    // Reads the text on to `offset`, and past it to the end of a run that straddles it.
    void scan_to(std::size_t offset);
    void end_run(std::size_t end);
    // The first run from `from` on, before `limit`, that holds a match alone (`limit` if none);
    // searches the runs alone in order as far as needed.
    std::size_t next_priced_run(std::size_t from, std::size_t limit);
    // The leftmost match of the stretch's text alone, as find_price would give it.
    std::optional<std::int64_t> first_price(Stretch stretch);
    std::optional<std::int64_t> search(std::size_t from, std::size_t to) const;
    std::size_t code_points_before(std::size_t offset);
    // Where the run of characters that can be in a price that ends the stretch starts, within it.
    std::size_t tail_start(Stretch stretch) const;
    // extract_price of the text from `from` to `end`, a run of characters that can be in a
    // price with the context its look-behinds read, one space and `title`.
    std::int64_t tail_price_followed_by(std::size_t from, std::size_t end, std::string_view title);
    // A position near the end of that text from which a search of the rest finds what the
    // search of the whole finds from there on, including the matches that read past the end;
    // `from` if the tail has no such position.
    std::size_t near_end_start(std::size_t from, std::size_t end) const;
    // extract_price of the text from `from` to `end`, one space and `title`.
    std::int64_t joined_price(std::size_t from, std::size_t end, std::string_view title);

    const HtmlDocument& soup_;
    std::string_view document_text_;

    // Where the scan goes on, and where the run it is in started (NO_RUN outside runs).
    static constexpr std::size_t NO_RUN = std::string_view::npos;
    std::size_t scanned_ = 0;
    std::size_t open_run_start_ = NO_RUN;
    // Every run the scan has ended, in order.
    std::vector<Run> runs_;
    // The runs before this one have been searched alone; priced_runs_ lists, in order, those
    // that hold a match.
    std::size_t searched_runs_ = 0;
    std::vector<std::size_t> priced_runs_;

    // Continuation bytes before each 64-byte block of the document's text, for the blocks
    // reached so far.
    std::vector<std::size_t> continuation_bytes_before_block_{0};

    // The last stretch asked for a price followed by a title (many links share their block),
    // with where its tail starts, and the last long tail searched alone.
    struct Tail {
        Stretch stretch;
        std::size_t start = NO_RUN;
    };
    Tail tail_;
    struct LongTail {
        std::size_t from = NO_RUN;
        std::size_t end = NO_RUN;
        std::size_t near_start = NO_RUN;
        std::optional<std::int64_t> alone;     // the leftmost match of the tail alone
        std::optional<std::int64_t> near_end;  // the leftmost one from near_start on
    };
    LongTail long_tail_;
    // The text searched for a price followed by a title, kept to reuse its storage.
    std::string joined_;
};

}  // namespace quorvane
