#include "services/engine/ancestor_texts.h"

#include <unicode/utf8.h>

#include <algorithm>

#include "services/text/price.h"

namespace quorvane {

namespace {

constexpr std::size_t BLOCK_BYTES = 64;

bool is_continuation_byte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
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
    : soup_(soup), document_text_(soup.text(soup.document())) {
    const std::string_view text = document_text_;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto size = static_cast<std::int32_t>(text.size());
    std::int32_t at = 0;
    constexpr std::size_t NO_RUN = std::string_view::npos;
    std::size_t run_start = NO_RUN;
    const auto end_run = [&](std::size_t end) {
        const std::string_view run = text.substr(run_start, end - run_start);
        if (holds_currency(run)) {
            runs_.push_back({run_start, end,
                             back_by_code_points(text, run_start, PRICE_LOOK_BEHIND),
                             std::nullopt});
        }
        run_start = NO_RUN;
    };
    while (at < size) {
        const std::int32_t start = at;
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(bytes, at, size, c);
        if (can_be_in_price(static_cast<char32_t>(c))) {
            if (run_start == NO_RUN) {
                run_start = static_cast<std::size_t>(start);
            }
        } else if (run_start != NO_RUN) {
            end_run(static_cast<std::size_t>(start));
        }
    }
    if (run_start != NO_RUN) {
        end_run(text.size());
    }
    next_priced_run_.assign(runs_.size() + 1, runs_.size());
    for (std::size_t i = runs_.size(); i > 0; --i) {
        Run& run = runs_[i - 1];
        run.price = search(run.context_start, run.end);
        next_priced_run_[i - 1] = run.price ? i - 1 : next_priced_run_[i];
    }
    // Up to the block at the text's end, which is asked for the stretches that end there.
    std::size_t continuation = 0;
    for (std::size_t offset = 0; offset <= text.size(); ++offset) {
        if (offset % BLOCK_BYTES == 0) {
            continuation_bytes_before_block_.push_back(continuation);
        }
        continuation += offset < text.size() && is_continuation_byte(text[offset]) ? 1 : 0;
    }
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

std::size_t AncestorTexts::code_points_before(std::size_t offset) const {
    const std::size_t block = offset / BLOCK_BYTES;
    std::size_t continuation = continuation_bytes_before_block_[block];
    for (std::size_t at = block * BLOCK_BYTES; at < offset; ++at) {
        continuation += is_continuation_byte(document_text_[at]) ? 1 : 0;
    }
    return offset - continuation;
}

std::size_t AncestorTexts::length(HtmlDocument::Node node) const {
    const Stretch stretch = stretch_of(node);
    return code_points_before(stretch.end) - code_points_before(stretch.start);
}

std::optional<std::int64_t> AncestorTexts::first_price(Stretch stretch) const {
    // The runs that meet the stretch; a run is searched alone unless the stretch cuts it or
    // the context its look-behinds read, in which case the piece inside the stretch is.
    const auto first = std::partition_point(
        runs_.begin(), runs_.end(), [&](const Run& run) { return run.end <= stretch.start; });
    const auto last = std::partition_point(first, runs_.end(),
                                           [&](const Run& run) { return run.start < stretch.end; });
    const std::size_t begin = static_cast<std::size_t>(first - runs_.begin());
    const std::size_t end = static_cast<std::size_t>(last - runs_.begin());
    const auto cut = [&](const Run& run) {
        return run.context_start < stretch.start || run.end > stretch.end;
    };
    for (std::size_t i = begin; i < end;) {
        const Run& run = runs_[i];
        if (cut(run)) {
            const std::size_t from = std::max(run.context_start, stretch.start);
            if (auto price = search(from, std::min(run.end, stretch.end))) {
                return price;
            }
            ++i;
            continue;
        }
        if (run.price) {
            return run.price;
        }
        // Runs the stretch holds whole are searched alone once for the page; only the first
        // and the last can be cut, and a cut last run is searched cut, not skipped.
        i = next_priced_run_[i + 1];
        if (i > end - 1 && cut(runs_[end - 1])) {
            i = end - 1;
        }
    }
    return std::nullopt;
}

std::int64_t AncestorTexts::price(HtmlDocument::Node node) const {
    const Stretch stretch = stretch_of(node);
    return stretch.start == stretch.end ? 0 : first_price(stretch).value_or(0);
}

std::int64_t AncestorTexts::price_followed_by(HtmlDocument::Node node,
                                              std::string_view title) const {
    const Stretch stretch = stretch_of(node);
    // A match that ends before the text's last run is found in the text alone; only the last
    // run of characters that can be in a price may run on into the space and the title.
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
    const auto tail_start = static_cast<std::size_t>(at);
    if (tail_start > stretch.start) {
        // The character before the tail ends every earlier run.
        if (auto price = first_price({stretch.start, tail_start})) {
            return *price;
        }
    }
    const std::size_t from =
        std::max(stretch.start, back_by_code_points(document_text_, tail_start, PRICE_LOOK_BEHIND));
    std::string text(document_text_.substr(from, stretch.end - from));
    text += ' ';
    text += title;
    return extract_price(text);
}

}  // namespace quorvane
