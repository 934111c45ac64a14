#include "services/engine/ancestor_texts.h"

#include <unicode/utf8.h>

#include <algorithm>

#include "services/text/price.h"

namespace quorvane {

namespace {

constexpr std::size_t BLOCK_BYTES = 64;

// Below this, the tail of a text is searched again whole with each title.
constexpr std::size_t LONG_TAIL_BYTES = 256;

bool is_continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t continuation_bytes(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), is_continuation_byte));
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

AncestorTexts::AncestorTexts(const HtmlDocument& soup)
    : soup_(soup), document_text_(soup.text(soup.document())) {}

void AncestorTexts::scan_to(std::size_t offset) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(document_text_.data());
    const auto size = static_cast<std::int32_t>(document_text_.size());
    auto at = static_cast<std::int32_t>(scanned_);
    while (at < size && (static_cast<std::size_t>(at) < offset || open_run_start_ != NO_RUN)) {
        const std::int32_t start = at;
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(bytes, at, size, c);
        if (can_be_in_price(static_cast<char32_t>(c))) {
            if (open_run_start_ == NO_RUN) {
                open_run_start_ = static_cast<std::size_t>(start);
            }
        } else if (open_run_start_ != NO_RUN) {
            end_run(static_cast<std::size_t>(start));
        }
    }
    scanned_ = static_cast<std::size_t>(at);
    if (at == size && open_run_start_ != NO_RUN) {
        end_run(document_text_.size());
    }
}

void AncestorTexts::end_run(std::size_t end) {
    if (holds_currency(document_text_.substr(open_run_start_, end - open_run_start_))) {
        runs_.push_back({open_run_start_, end,
                         back_by_code_points(document_text_, open_run_start_, PRICE_LOOK_BEHIND),
                         std::nullopt});
    }
    open_run_start_ = NO_RUN;
}

std::size_t AncestorTexts::next_priced_run(std::size_t from, std::size_t limit) {
    const auto known = std::lower_bound(priced_runs_.begin(), priced_runs_.end(), from);
    if (known != priced_runs_.end()) {
        return std::min(*known, limit);
    }
    // Every run searched so far from `from` on is without a match: the search goes on.
    while (searched_runs_ < limit) {
        const std::size_t i = searched_runs_++;
        Run& run = runs_[i];
        run.price = search(run.context_start, run.end);
        if (run.price) {
            priced_runs_.push_back(i);
            if (i >= from) {
                return i;
            }
        }
    }
    return limit;
}

std::optional<std::int64_t> AncestorTexts::search(std::size_t from, std::size_t to) const {
    return find_price(document_text_.substr(from, to - from));
}

AncestorTexts::Stretch AncestorTexts::stretch_of(HtmlDocument::Node node) const {
    const std::string_view node_text = soup_.text(node);
    if (node_text.empty()) {
        return {};
    }
    const auto start = static_cast<std::size_t>(node_text.data() - document_text_.data());
    return {start, start + node_text.size()};
}

std::size_t AncestorTexts::code_points_before(std::size_t offset) {
    const std::size_t block = offset / BLOCK_BYTES;
    while (continuation_bytes_before_block_.size() <= block) {
        const std::size_t counted = continuation_bytes_before_block_.size() - 1;
        continuation_bytes_before_block_.push_back(
            continuation_bytes_before_block_.back() +
            continuation_bytes(document_text_.substr(counted * BLOCK_BYTES, BLOCK_BYTES)));
    }
    const std::size_t block_start = block * BLOCK_BYTES;
    const std::size_t continuation =
        continuation_bytes_before_block_[block] +
        continuation_bytes(document_text_.substr(block_start, offset - block_start));
    return offset - continuation;
}

std::size_t AncestorTexts::length(HtmlDocument::Node node) {
    const Stretch stretch = stretch_of(node);
    return code_points_before(stretch.end) - code_points_before(stretch.start);
}

std::optional<std::int64_t> AncestorTexts::first_price(Stretch stretch) {
    scan_to(stretch.end);
    // The runs that meet the stretch; a run is searched alone unless the stretch cuts it or
    // the context its look-behinds read, in which case the piece inside the stretch is.
    const auto first = std::partition_point(
        runs_.begin(), runs_.end(), [&](const Run& run) { return run.end <= stretch.start; });
    const auto last = std::partition_point(first, runs_.end(),
                                           [&](const Run& run) { return run.start < stretch.end; });
    const auto end = static_cast<std::size_t>(last - runs_.begin());
    const auto cut = [&](const Run& run) {
        return run.context_start < stretch.start || run.end > stretch.end;
    };
    for (auto i = static_cast<std::size_t>(first - runs_.begin()); i < end;) {
        const Run& run = runs_[i];
        if (cut(run)) {
            const std::size_t from = std::max(run.context_start, stretch.start);
            if (auto price = search(from, std::min(run.end, stretch.end))) {
                return price;
            }
            ++i;
            continue;
        }
        // Only the first and the last run can be cut: those in between are whole in the
        // stretch, and each is searched alone once for the page.
        const std::size_t whole_end = cut(runs_[end - 1]) ? end - 1 : end;
        const std::size_t priced = next_priced_run(i, whole_end);
        if (priced < whole_end) {
            return runs_[priced].price;
        }
        i = whole_end;
    }
    return std::nullopt;
}

std::int64_t AncestorTexts::price(HtmlDocument::Node node) {
    const Stretch stretch = stretch_of(node);
    return stretch.start == stretch.end ? 0 : first_price(stretch).value_or(0);
}

std::size_t AncestorTexts::tail_start(Stretch stretch) const {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(document_text_.data());
    auto at = static_cast<std::int32_t>(stretch.end);
    while (at > static_cast<std::int32_t>(stretch.start)) {
        std::int32_t before = at;
        UChar32 c = 0;
        U8_PREV_OR_FFFD(bytes, static_cast<std::int32_t>(stretch.start), before, c);
        if (!can_be_in_price(static_cast<char32_t>(c))) {
            break;
        }
        at = before;
    }
    return static_cast<std::size_t>(at);
}

std::size_t AncestorTexts::near_end_start(std::size_t from, std::size_t end) const {
    // At or before PRICE_READ_AHEAD code points from the end, where no attempt reading past the
    // end starts, a position before which the look-behinds of the attempts from it on see
    // nothing that could change them: after a space, or at a letter (only a match led by its
    // currency, which has no look-behind, starts there, and a letter is no separator that the
    // look-behinds of the next position test).
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(document_text_.data());
    auto at = static_cast<std::int32_t>(back_by_code_points(document_text_, end, PRICE_READ_AHEAD));
    for (std::size_t i = 0; i < PRICE_READ_AHEAD; ++i) {
        const auto offset = static_cast<std::size_t>(at);
        if (offset <= from) {
            break;
        }
        const char c = document_text_[offset];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || document_text_[offset - 1] == ' ') {
            return offset;
        }
        U8_BACK_1(bytes, 0, at);
    }
    return from;
}

std::int64_t AncestorTexts::tail_price_followed_by(std::size_t from, std::size_t end,
                                                   std::string_view title) {
    // Whether a match starts at a position far enough from the tail's end depends on the
    // tail alone: so a long tail, which many links may share, is searched alone once from its
    // start and once from near its end. No match at all: only the matches that read past the
    // end can be, and they start near it. Different matches: the leftmost starts before the
    // search from near the end, and is the price whatever the title. The same price: it is the
    // price if the search from near the end with the title finds it too, wherever it started.
    if (end - from > LONG_TAIL_BYTES) {
        if (long_tail_.from != from || long_tail_.end != end) {
            const std::size_t near_start = near_end_start(from, end);
            long_tail_ = {from, end, near_start, search(from, end),
                          near_start > from ? search(near_start, end) : std::nullopt};
        }
        if (long_tail_.near_start > from) {
            if (long_tail_.alone != long_tail_.near_end) {
                return *long_tail_.alone;
            }
            const std::int64_t near_price = joined_price(long_tail_.near_start, end, title);
            if (!long_tail_.alone || near_price == *long_tail_.alone) {
                return near_price;
            }
        }
    }
    return joined_price(from, end, title);
}

std::int64_t AncestorTexts::joined_price(std::size_t from, std::size_t end,
                                         std::string_view title) {
    joined_.assign(document_text_.substr(from, end - from));
    joined_ += ' ';
    joined_ += title;
    return extract_price(joined_);
}

std::int64_t AncestorTexts::price_followed_by(HtmlDocument::Node node, std::string_view title) {
    const Stretch stretch = stretch_of(node);
    // A match that ends before the text's last run is found in the text alone; only the last
    // run of characters that can be in a price may run on into the space and the title.
    if (tail_.stretch.start != stretch.start || tail_.stretch.end != stretch.end ||
        tail_.start == NO_RUN) {
        tail_ = {stretch, tail_start(stretch)};
    }
    if (tail_.start > stretch.start) {
        // The character before the tail ends every earlier run.
        if (auto price = first_price({stretch.start, tail_.start})) {
            return *price;
        }
    }
    const std::size_t from = std::max(
        stretch.start, back_by_code_points(document_text_, tail_.start, PRICE_LOOK_BEHIND));
    return tail_price_followed_by(from, stretch.end, title);
}

}  // namespace quorvane
