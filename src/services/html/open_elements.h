#pragma once

#include <gumbo.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvane::nesting {

enum class Namespace : std::uint8_t { HTML, SVG, MATHML };

// The parser's insertion modes that change what a tag does to the depth.
enum class Mode {
    BODY,
    TABLE,
    TABLE_BODY,
    ROW,
    CELL,
    CAPTION,
    COLUMN_GROUP,
    SELECT,
    SELECT_IN_TABLE,
    TEMPLATE,
    NOSCRIPT,
    FRAMESET,        // in a frameset, which took the place of the body: only framesets nest
    AFTER_FRAMESET,  // after the outermost frameset: nothing opens any more
};

struct OpenElement {
    GumboTag tag;
    Namespace space;
    std::size_t depth;         // below body, this element included
    std::uint64_t formatting;  // its entry on the list of active formatting elements, or 0
    Mode mode;                 // the insertion mode while it is the current element
    std::string_view name;     // as written, for SVG and MathML elements (see name_compared)
};

// The stack of open elements, with the number of its HTML elements of each tag: most searches
// of a deep stack are for an element that is not open at all, which the count answers at once.
// An element's tag and namespace never change while it is on the stack.
class OpenElements {
  public:
    std::size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    OpenElement& operator[](std::size_t index) { return elements_[index]; }
    const OpenElement& operator[](std::size_t index) const { return elements_[index]; }
    OpenElement& back() { return elements_.back(); }
    const OpenElement& back() const { return elements_.back(); }

    bool holds_html(GumboTag tag) const { return html_counts_[tag] > 0; }

    void push_back(const OpenElement& element) {
        count(element, 1);
        elements_.push_back(element);
    }

    void insert(std::size_t index, const OpenElement& element) {
        count(element, 1);
        elements_.insert(elements_.begin() + static_cast<std::ptrdiff_t>(index), element);
    }

    // Removes the elements from `first` up to `last`, not included.
    void erase(std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            count(elements_[i], -1);
        }
        elements_.erase(elements_.begin() + static_cast<std::ptrdiff_t>(first),
                        elements_.begin() + static_cast<std::ptrdiff_t>(last));
    }

  private:
    void count(const OpenElement& element, int change) {
        if (element.space == Namespace::HTML) {
            html_counts_[element.tag] += static_cast<std::uint32_t>(change);
        }
    }

    std::vector<OpenElement> elements_;
    std::array<std::uint32_t, GUMBO_TAG_LAST + 1> html_counts_{};
};

}  // namespace quorvane::nesting
