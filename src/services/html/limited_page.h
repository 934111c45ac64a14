#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "services/html/markup_reader.h"

namespace quorvane::nesting {

// What limit_nesting writes: nothing of its own while it copies the page in order, a copy of
// the page from the first byte that it leaves out or inserts.
class LimitedPage {
  public:
    explicit LimitedPage(std::string_view html) : html_(html) {}

    // Writes the page's bytes from `from` to `to`.
    void copy(std::size_t from, std::size_t to) {
        if (!changed_ && from == copied_) {
            copied_ = to;
            return;
        }
        start_copy();
        text_.append(html_.substr(from, to - from));
    }

    void insert(std::string_view text) {
        if (!text.empty()) {
            start_copy();
            text_.append(text);
        }
    }

    // Leaves out the tag that ends at `end`. A '<' of the text before it would start a tag
    // with what follows it ("<<i>b>" would become "<b>"): an empty comment keeps them apart.
    void leave_out(std::size_t end) {
        const bool after_bracket = changed_ ? !text_.empty() && text_.back() == '<'
                                            : copied_ > 0 && html_[copied_ - 1] == '<';
        if (after_bracket && end < html_.size() &&
            (is_ascii_letter(html_[end]) || html_[end] == '/' || html_[end] == '!' ||
             html_[end] == '?')) {
            insert("<!---->");
        }
    }

    // Nullopt when the page came through whole and unchanged.
    std::optional<std::string> finish() && {
        if (!changed_ && copied_ == html_.size()) {
            return std::nullopt;
        }
        start_copy();
        return std::move(text_);
    }

  private:
    void start_copy() {
        if (!changed_) {
            changed_ = true;
            text_.reserve(html_.size());
            text_.assign(html_.substr(0, copied_));
        }
    }

    std::string_view html_;
    std::size_t copied_ = 0;  // until the first change, how much of the page was written
    bool changed_ = false;
    std::string text_;
};

}  // namespace quorvane::nesting
