#pragma once

#include <gumbo.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "services/html/markup_reader.h"
#include "services/html/open_elements.h"

namespace quorvane::nesting {

struct FormattingEntry {
    GumboTag tag;
    std::string attributes;  // sorted, to compare entries; empty for a marker
    std::uint64_t id;        // 0 for a marker
    bool open;               // on the stack of open elements
    bool is_marker() const { return id == 0; }
};

// A model of the parser's stack of open elements and list of active formatting elements that
// knows the depth of every open element in the tree. Tags arrive as the tokenizer reads them;
// each answer says whether the tag stays.
class NestingLimiter {
  public:
    // The root stands for html and body, which are not counted.
    explicit NestingLimiter(std::size_t max_depth) : max_depth_(max_depth) {
        stack_.push_back({GUMBO_TAG_HTML, Namespace::HTML, 0, 0, Mode::BODY, {}});
    }

    void doctype(std::string_view text);

    // Whether text of a CDATA section here would reach gumbo's table text handling while the
    // section is still buffered, which gumbo 0.10.1 answers with a failed assertion (abort).
    bool cdata_aborts_parser() const;

    bool in_foreign_content() const {
        return !stack_.empty() && stack_.back().space != Namespace::HTML;
    }

    // Text between tags; `inserted` receives end tags that make the parser forget formatting
    // elements it would otherwise reopen too deep.
    void text(std::string_view text, std::string& inserted);

    // Whether the start tag stays, and how the tokenizer reads what follows it.
    std::pair<bool, Content> start_tag(const Token& token, std::string& inserted);

    // Whether the page would go deeper than the limit: a tag was left out or an end tag written.
    bool went_deeper() const { return went_deeper_; }

    // Whether the end tag stays.
    bool end_tag(const Token& token);

  private:
    // The tokenizer reads raw text after the start tags of the HTML parser's own elements only.
    Content content_after(const Token& token) const;

    bool in_select() const { return mode() == Mode::SELECT || mode() == Mode::SELECT_IN_TABLE; }

    bool in_frameset() const { return mode() == Mode::FRAMESET || mode() == Mode::AFTER_FRAMESET; }

    bool outside_template() const { return find_last(GUMBO_TAG_TEMPLATE) == NONE; }

    // Whether the start tag, handled by the rules of body, ends the frameset-ok flag.
    static bool ends_frameset_ok(const Token& token);

    bool at_integration_point() const { return is_integration_point(stack_.size() - 1); }

    // SVG elements whose contents are HTML, and MathML elements whose start tags are.
    bool is_integration_point(std::size_t index) const;

    static bool is_font_breakout(const Token& token);

    // Whether a start tag is handled by the HTML rules rather than as SVG or MathML content.
    bool html_rules_apply(const Token& token) const;

    // Whether the start tag stays, by the rules of the insertion mode.
    bool start(const Token& token);

    // A start tag in SVG or MathML content; one that breaks out of it first closes the SVG and
    // MathML elements.
    bool start_in_foreign_content(const Token& token);

    bool start_in_template(const Token& token);

    // Only framesets nest in a frameset; frames and noframes are leaves, and every other tag
    // is ignored. After the outermost frameset, nothing opens.
    bool start_in_frameset(const Token& token);

    // Before the body is inserted, a frameset always opens in its place; in the body, while
    // the frameset-ok flag holds. Everything open in the body is then gone.
    bool start_frameset(const Token& token);

    // A table part closes the cell or caption and is handled again.
    bool start_in_cell_or_caption(const Token& token);

    bool start_in_select(const Token& token);

    bool start_in_table(const Token& token);

    // The depth of the current table, the section or row that a cell implies included.
    std::size_t table_depth() const;

    // The depth at which a row or cell would open, with the section and row it implies.
    std::size_t row_or_cell_depth(GumboTag tag) const;

    bool start_in_body(const Token& token, bool foster);

    // Closes what a start tag in body closes before it opens: a paragraph, a list item, a
    // heading, a button, an option, ruby text, a link, a nobr. False when the tag is left out.
    bool close_before_opening(const Token& token, bool foster);

    // Leaves: kept at any depth, so that what follows keeps its meaning.
    static bool is_leaf(const Token& token);

    bool start_leaf(const Token& token, bool foster);

    // Closes what the end tag closes, by the rules of the insertion mode.
    void end(const Token& token);

    // Closes the nearest open SVG or MathML element of the end tag's name, unless an HTML one
    // is nearer; false when there is none.
    bool close_foreign_element(const Token& token);

    // Options close at their end tags; the select at its own, or in a table at the end tag of
    // an open table part.
    void end_in_select(const Token& token);

    void end_in_body(const Token& token);

    // A form closes alone, after the elements whose end tags the parser implies; in a template,
    // with every element above it.
    void end_form();

    // The element that the end tag of a paragraph, list item, heading, block or marker closes
    // with those above it, or NONE.
    std::size_t scoped_end_target(GumboTag tag) const;

    // Any other end tag closes the nearest element of its name unless a special one is
    // nearer.
    void end_any_other(GumboTag tag);

    bool is_special(const OpenElement& open) const;

    // The adoption agency algorithm as gumbo runs it, as far as depths go: up to eight times,
    // the formatting element leaves the stack; the first special element above it (the
    // furthest block) moves, with up to three elements below it that are formatting ones,
    // under the element below the formatting element; a copy of the formatting element opens
    // in the furthest block and holds what it held.
    void end_formatting(GumboTag tag);

    // One round of it: the furthest block at `block` moves under the element below the
    // formatting element at `element`, and the copy of the formatting element opens in it.
    void move_furthest_block(std::size_t element, std::size_t block);

    static bool has_implied_end_tag(const OpenElement& open);

    void forget_entry(std::uint64_t id);

    bool on_formatting_list(const OpenElement& open) const;

    static bool is_foster_target(const OpenElement& open);

    // A link start tag first ends the link that is still on the list of formatting elements.
    void forget_open_link();

    // Adds the element just pushed to the list; of identical entries since the last marker,
    // the parser keeps the last three.
    void add_formatting(const Token& token);

    // Entries after the last one still open, which the parser opens again before text.
    std::size_t pending_formatting() const;

    // Opens the pending formatting elements again, as the parser does before text and most
    // start tags. With `trim`, those that would open beyond the limit are forgotten first,
    // the latest first (links excepted), by an end tag of their name: the parser drops an
    // entry whose element is no longer open when that end tag arrives.
    void reconstruct(bool foster, bool trim);

    // The depth of the element that a new element would go into: the current one, or in a
    // table, the table's parent.
    std::size_t insertion_depth(bool foster) const;

    bool push_checked(const Token& token, Namespace space, bool foster);

    void push(const Token& token, Namespace space, bool foster);

    void push_implied(GumboTag tag);

    Mode mode() const { return stack_.back().mode; }

    // The insertion mode inside a new element, as the parser resets it from the stack.
    static Mode mode_inside(GumboTag tag, Namespace space, Mode outside);

    // gumbo compares tags by their number, so any end tag of a tag that it does not know
    // closes any element that it does not know.
    static bool matches(const OpenElement& open, GumboTag tag) { return open.tag == tag; }

    bool is_scope_boundary(const OpenElement& open) const;

    // The nearest open HTML element `tag` with no scope boundary (nor `extra` or `other`)
    // nearer; in table scope only html, table and template bound the search.
    std::size_t find_in_scope(GumboTag tag, GumboTag extra, bool table_scope = false,
                              GumboTag other = GUMBO_TAG_LAST) const;

    std::size_t find_last(GumboTag tag) const;

    std::size_t last_formatting(GumboTag tag) const;

    std::size_t open_element_of(std::uint64_t id) const;

    void close_p_in_button_scope() { pop_to(find_in_scope(GUMBO_TAG_P, GUMBO_TAG_BUTTON)); }

    // A list item or definition closes the open one of its kind, unless a special element
    // other than address, div and p lies between.
    void close_list_item(GumboTag tag);

    void close_cell_or_caption();

    void clear_to_table() { pop_while_above(GUMBO_TAG_TABLE, GUMBO_TAG_TABLE, GUMBO_TAG_TABLE); }

    // Pops the elements above the nearest open one of the three tags (or template).
    void pop_while_above(GumboTag a, GumboTag b, GumboTag c);

    void clear_to_marker();

    // Pops the element at `index` and every element above it; nothing when `index` is NONE.
    void pop_to(std::size_t index);

    void remove_from_stack(std::size_t first, std::size_t last);

    void mark_closed(const OpenElement& open);

    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);
    // Marks the table sections and rows that the parser inserts without a tag of their own.
    static constexpr std::uint64_t IMPLIED = static_cast<std::uint64_t>(-1);

    std::size_t max_depth_;
    // Receives the end tags written before the current token (see reconstruct).
    std::string* inserted_ = nullptr;
    OpenElements stack_;
    std::vector<FormattingEntry> formatting_;
    std::uint64_t next_id_ = 1;
    bool seen_tag_ = false;
    bool quirks_ = true;
    bool body_started_ = false;
    // As the parser knows them: whether an end tag closed the head, whether a body element was
    // inserted (both outside templates), and the frameset-ok flag (no text nor any of a few
    // tags yet).
    bool head_closed_ = false;
    bool body_inserted_ = false;
    bool frameset_ok_ = true;
    bool form_open_ = false;
    bool went_deeper_ = false;
    bool foreign_select_left_out_ = false;
    std::array<std::size_t, GUMBO_TAG_LAST + 1> dropped_{};
};

}  // namespace quorvane::nesting
