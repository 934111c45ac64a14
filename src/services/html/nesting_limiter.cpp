/*
 * Follows the parser's stack of open elements and its list of formatting elements through a page,
 * and leaves out a start tag when its element would land deeper than max_depth_. start_tag and
 * end_tag pass each tag to a handler chosen by the mode recorded with the open elements; a handler
 * that closes something first often sends the same token through start or end again. stack_ and
 * formatting_ are tied together by ids, so both have to change together. Calls must come in page
 * order, since each decision rests on the state that the earlier ones left.
 */
#include "services/html/nesting_limiter.h"

#include <gumbo.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "services/html/tag_traits.h"

namespace quorvane::nesting {

// Only a doctype before the first tag counts. The result matters later in close_before_opening,
// where a table closes an open p unless the page is in quirks mode.
void NestingLimiter::doctype(std::string_view text) {
    if (!seen_tag_) {
        quirks_ = is_quirks_doctype(text);
    }
}

// True inside, say, a desc in an svg in a table: SVG and MathML elements take over the mode around
// them (see mode_inside), so the mode is still that of the table although the innermost element is
// an integration point.
bool NestingLimiter::cdata_aborts_parser() const {
    return in_foreign_content() && at_integration_point() &&
           (mode() == Mode::TABLE || mode() == Mode::TABLE_BODY || mode() == Mode::ROW);
}

void NestingLimiter::text(std::string_view text, std::string& inserted) {
    inserted_ = &inserted;
    const bool blank =
        std::all_of(text.begin(), text.end(), [](char c) { return is_tag_space(c) || c == '\0'; });
    const bool empty = std::all_of(text.begin(), text.end(), [](char c) { return c == '\0'; });
    // Text made of null characters alone reopens no formatting element and does not count as body
    // content, so the state stays as it is.
    if (empty) {
        return;
    }
    if (!blank) {
        body_started_ = true;
        body_inserted_ = body_inserted_ || outside_template();
        frameset_ok_ = false;
    }
    // Text directly in SVG or MathML reopens no formatting elements, so it cannot add levels.
    if (in_foreign_content() && !at_integration_point()) {
        return;
    }
    switch (mode()) {
        case Mode::NOSCRIPT:
            if (!blank) {
                // Text ends a noscript in the head. With that element popped the mode is the one
                // around it, and the second call handles the same text there.
                pop_to(find_last(GUMBO_TAG_NOSCRIPT));
                this->text(text, inserted);
            }
            return;
        case Mode::TABLE:
        case Mode::TABLE_BODY:
        case Mode::ROW:
        case Mode::COLUMN_GROUP:
            // White space stays in the table and opens nothing. Other text is moved out in front
            // of the table, so the depth of the formatting elements reopened for it is counted
            // from the table's parent.
            if (!blank) {
                if (mode() == Mode::COLUMN_GROUP) {
                    pop_to(find_last(GUMBO_TAG_COLGROUP));
                }
                reconstruct(true, true);
            }
            return;
        case Mode::SELECT:
        case Mode::SELECT_IN_TABLE:
        case Mode::FRAMESET:
        case Mode::AFTER_FRAMESET:
            return;
        default:
            reconstruct(false, true);
    }
}

std::pair<bool, Content> NestingLimiter::start_tag(const Token& token, std::string& inserted) {
    inserted_ = &inserted;
    seen_tag_ = true;
    // This and html_rules are worked out before start runs, because start changes the stack and
    // both depend on where the tag arrives, not on where its element ends up.
    const Content content = content_after(token);
    const bool html_rules =
        html_rules_apply(token) || has(token.tag, BREAKS_OUT) || is_font_breakout(token);
    const bool keep = start(token);
    if (keep && html_rules && ends_frameset_ok(token)) {
        frameset_ok_ = false;
    }
    if (!keep) {
        // The count makes end_tag leave out one end tag of the same name. With a limit of 2 and
        // three nested divs, the third start tag goes, the first end tag after it goes too, and
        // the other two close the divs that were kept.
        ++dropped_[token.tag];
        // Every other tag is left out for its depth.
        went_deeper_ = went_deeper_ || !std::exchange(foreign_select_left_out_, false);
    }
    return {keep, content};
}

bool NestingLimiter::end_tag(const Token& token) {
    seen_tag_ = true;
    if ((token.tag == GUMBO_TAG_BODY || token.tag == GUMBO_TAG_HTML || token.tag == GUMBO_TAG_BR) &&
        outside_template()) {
        body_inserted_ = true;
    }
    // Matching is by name and count alone: the next end tag of that name is taken for the one left
    // out, and the stack is not touched, as no element was pushed for it.
    if (dropped_[token.tag] > 0) {
        --dropped_[token.tag];
        return false;
    }
    end(token);
    return true;
}

// Tells the caller how the tokenizer reads on after the tag. A wrong answer would make the caller
// take text for tags or tags for text, and the stack would drift away from the parser's.
Content NestingLimiter::content_after(const Token& token) const {
    if (in_frameset()) {
        // The parser ignores every other element there, and so the tokenizer reads on.
        return token.tag == GUMBO_TAG_NOFRAMES ? Content::RAW_TEXT : Content::MARKUP;
    }
    if (token.tag == GUMBO_TAG_PLAINTEXT) {
        return html_rules_apply(token) && !in_select() ? Content::PLAINTEXT : Content::MARKUP;
    }
    if (!has(token.tag, RAW_TEXT) || !html_rules_apply(token)) {
        return Content::MARKUP;
    }
    // Within a select the parser ignores the other raw text elements, so what follows them is read
    // as markup. A textarea closes the select first and then holds raw text as usual.
    if (in_select() && token.tag != GUMBO_TAG_SCRIPT) {
        return token.tag == GUMBO_TAG_TEXTAREA ? Content::RAW_TEXT : Content::MARKUP;
    }
    return token.tag == GUMBO_TAG_SCRIPT ? Content::SCRIPT : Content::RAW_TEXT;
}

bool NestingLimiter::ends_frameset_ok(const Token& token) {
    // A hidden input shows nothing on the page, so a frameset may still replace the body after it;
    // an input of any other type, or with none, rules that out.
    if (token.tag == GUMBO_TAG_INPUT) {
        return std::none_of(token.attributes.begin(), token.attributes.end(),
                            [](const Attribute& a) {
                                return equals_ignoring_case(a.name, "type") &&
                                       equals_ignoring_case(a.value, "hidden");
                            });
    }
    return has(token.tag, ENDS_FRAMESET_OK);
}

// At these elements the HTML rules apply again although SVG or MathML is still open. The
// annotation-xml element is not among them, while is_scope_boundary does count it.
bool NestingLimiter::is_integration_point(std::size_t index) const {
    const OpenElement& top = stack_[index];
    if (top.space == Namespace::SVG) {
        return top.tag == GUMBO_TAG_FOREIGNOBJECT || top.tag == GUMBO_TAG_DESC ||
               top.tag == GUMBO_TAG_TITLE;
    }
    return top.space == Namespace::MATHML &&
           (top.tag == GUMBO_TAG_MI || top.tag == GUMBO_TAG_MO || top.tag == GUMBO_TAG_MN ||
            top.tag == GUMBO_TAG_MS || top.tag == GUMBO_TAG_MTEXT);
}

// A font element leaves SVG or MathML only when it has one of these attributes; without them it is
// opened there like any other foreign element.
bool NestingLimiter::is_font_breakout(const Token& token) {
    return token.tag == GUMBO_TAG_FONT &&
           std::any_of(token.attributes.begin(), token.attributes.end(), [](const Attribute& a) {
               return equals_ignoring_case(a.name, "color") ||
                      equals_ignoring_case(a.name, "face") || equals_ignoring_case(a.name, "size");
           });
}

bool NestingLimiter::html_rules_apply(const Token& token) const {
    if (!in_foreign_content()) {
        return true;
    }
    // Even at an integration point, mglyph and malignmark stay MathML elements.
    if (at_integration_point()) {
        return token.tag != GUMBO_TAG_MGLYPH && token.tag != GUMBO_TAG_MALIGNMARK;
    }
    return false;
}

// True means that the tag stays in the page, not that it opened an element: tags that the parser
// ignores are kept as well, since they add no level. False means that the caller must leave the
// tag out. The handlers that call this again have closed an element first, so the token then meets
// the mode further out.
bool NestingLimiter::start(const Token& token) {
    const GumboTag tag = token.tag;
    if (in_foreign_content() && !html_rules_apply(token)) {
        return start_in_foreign_content(token);
    }
    // Anything but head content brings the body into being, and so does a noscript once the head
    // is closed. Content in a template does not count, nor does a frameset, which start_in_body
    // judges by this very flag.
    if (outside_template() && tag != GUMBO_TAG_FRAMESET &&
        (!has(tag, HEAD_CONTENT) || (tag == GUMBO_TAG_NOSCRIPT && head_closed_))) {
        body_inserted_ = true;
    }
    if (!has(tag, HEAD_CONTENT)) {
        body_started_ = true;
    }
    switch (mode()) {
        case Mode::NOSCRIPT:
            // These tags leave the noscript open and add no level that matters here. Any other tag
            // ends the noscript and is then judged by the mode around it.
            if (tag == GUMBO_TAG_BASEFONT || tag == GUMBO_TAG_BGSOUND || tag == GUMBO_TAG_LINK ||
                tag == GUMBO_TAG_META || tag == GUMBO_TAG_NOFRAMES || tag == GUMBO_TAG_STYLE ||
                tag == GUMBO_TAG_NOSCRIPT || tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_HTML) {
                return true;
            }
            pop_to(find_last(GUMBO_TAG_NOSCRIPT));
            return start(token);
        case Mode::SELECT:
        case Mode::SELECT_IN_TABLE:
            return start_in_select(token);
        case Mode::TEMPLATE:
            return start_in_template(token);
        case Mode::FRAMESET:
        case Mode::AFTER_FRAMESET:
            return start_in_frameset(token);
        case Mode::TABLE:
        case Mode::TABLE_BODY:
        case Mode::ROW:
        case Mode::COLUMN_GROUP:
            return start_in_table(token);
        case Mode::CELL:
        case Mode::CAPTION:
            return start_in_cell_or_caption(token);
        case Mode::BODY:
            return start_in_body(token, false);
    }
    return true;
}

bool NestingLimiter::start_in_foreign_content(const Token& token) {
    const GumboTag tag = token.tag;
    if (has(tag, BREAKS_OUT) || is_font_breakout(token)) {
        // Finds the innermost element at which HTML content may go on: an HTML element or an
        // integration point. The walk relies on an HTML element at the bottom of the stack.
        std::size_t target = stack_.size() - 1;
        while (stack_[target].space != Namespace::HTML && !is_integration_point(target)) {
            --target;
        }
        // Left out, the tag leaves the SVG or MathML elements open.
        const std::size_t pending = has(tag, NO_RECONSTRUCT) ? 0 : pending_formatting();
        // The depth is checked before anything is popped. With the target at depth 5 and one
        // formatting element waiting to be reopened, the new element would land at 5 + 1 + 1 = 7.
        // Void elements pass, as nothing can nest in them.
        if (!has(tag, VOID) && stack_[target].depth + pending + 1 > max_depth_) {
            return false;
        }
        pop_to(target + 1);
        return start(token);
    }
    if (token.self_closing) {
        return true;
    }
    if (tag == GUMBO_TAG_SELECT) {
        // No SVG or MathML element has this name; gumbo 0.10.1 takes such an element
        // for an HTML select when it resets its insertion mode, and aborts.
        foreign_select_left_out_ = true;
        return false;
    }
    if (tag == GUMBO_TAG_A) {
        push(token, stack_.back().space, false);  // links are kept at any depth
        return true;
    }
    return push_checked(token, stack_.back().space, false);
}

// Inside a frameset only another frameset opens a level. The parser ignores other tags there or
// opens nothing that stays open, so they are kept without a stack entry.
bool NestingLimiter::start_in_frameset(const Token& token) {
    if (token.tag == GUMBO_TAG_FRAMESET && mode() == Mode::FRAMESET) {
        return push_checked(token, Namespace::HTML, false);
    }
    return true;
}

bool NestingLimiter::start_frameset(const Token& token) {
    if (max_depth_ == 0) {
        return false;
    }
    // A frameset takes the place of the body, so everything above the bottom element goes, and the
    // frameset lands one level below that element.
    pop_to(1);
    push(token, Namespace::HTML, false);
    return true;
}

bool NestingLimiter::start_in_template(const Token& token) {
    const GumboTag tag = token.tag;
    if (!has(tag, TABLE_PART)) {
        return start_in_body(token, false);
    }
    // The first table part in a template goes right into it.
    if (stack_.back().depth + 1 > max_depth_) {
        return false;
    }
    // A col is a void element, so no stack entry is made for it.
    if (tag != GUMBO_TAG_COL) {
        push(token, Namespace::HTML, false);
    }
    if (has(tag, MARKER)) {
        // The marker fences off the formatting elements opened outside: pending_formatting and
        // last_formatting stop at it, and clear_to_marker takes it away when its element closes.
        // Its id of 0 ties it to no element on the stack.
        formatting_.push_back({tag, {}, 0, false});
    }
    return true;
}

bool NestingLimiter::start_in_cell_or_caption(const Token& token) {
    const GumboTag tag = token.tag;
    if (!has(tag, TABLE_PART)) {
        return start_in_body(token, false);
    }
    // Rows and cells go deeper than the caption that they close.
    if (mode() == Mode::CAPTION &&
        (tag == GUMBO_TAG_TR || tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) &&
        table_depth() + (tag == GUMBO_TAG_TR ? 2 : 3) > max_depth_) {
        return false;
    }
    close_cell_or_caption();
    return start(token);
}

// Only options, optgroups, scripts and templates open something within a select. The tags that end
// the select are handled again outside it, and the rest are ignored by the parser and therefore
// kept.
bool NestingLimiter::start_in_select(const Token& token) {
    const GumboTag tag = token.tag;
    if (tag == GUMBO_TAG_OPTION || tag == GUMBO_TAG_OPTGROUP) {
        // An option cannot hold another option or an optgroup, so an open one closes first. An
        // optgroup then also closes an optgroup that is left on top, which keeps groups side by
        // side instead of nested.
        if (stack_.back().tag == GUMBO_TAG_OPTION) {
            pop_to(stack_.size() - 1);
        }
        if (tag == GUMBO_TAG_OPTGROUP && stack_.back().tag == GUMBO_TAG_OPTGROUP) {
            pop_to(stack_.size() - 1);
        }
        return push_checked(token, Namespace::HTML, false);
    }
    const bool table_tag = (has(tag, TABLE_PART) || tag == GUMBO_TAG_TABLE) &&
                           tag != GUMBO_TAG_COL && tag != GUMBO_TAG_COLGROUP;
    if (tag == GUMBO_TAG_SELECT || tag == GUMBO_TAG_INPUT || tag == GUMBO_TAG_KEYGEN ||
        tag == GUMBO_TAG_TEXTAREA || (table_tag && mode() == Mode::SELECT_IN_TABLE)) {
        if (tag == GUMBO_TAG_SELECT) {
            // A select start tag inside a select works as its end tag: it closes the open one and
            // opens none.
            pop_to(find_last(GUMBO_TAG_SELECT));
            return true;
        }
        // Left out, the tag leaves the select open.
        OpenElements saved_stack = stack_;
        std::vector<FormattingEntry> saved_formatting = formatting_;
        pop_to(find_last(GUMBO_TAG_SELECT));
        // The outcome is known only after the select is gone and the tag has been tried in the
        // mode around it, which may change both the stack and the formatting list. The copies undo
        // all of that when the tag is left out.
        if (start(token)) {
            return true;
        }
        stack_ = std::move(saved_stack);
        formatting_ = std::move(saved_formatting);
        return false;
    }
    if (tag == GUMBO_TAG_TEMPLATE || tag == GUMBO_TAG_SCRIPT) {
        return start_in_body(token, false);
    }
    return true;
}

bool NestingLimiter::start_in_table(const Token& token) {
    const GumboTag tag = token.tag;
    // Only a col keeps a column group open. Other tags close it and are then judged by the mode of
    // the table.
    if (mode() == Mode::COLUMN_GROUP && tag != GUMBO_TAG_COL) {
        pop_to(find_last(GUMBO_TAG_COLGROUP));
        return start(token);
    }
    switch (tag) {
        case GUMBO_TAG_CAPTION:
        case GUMBO_TAG_COLGROUP:
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_THEAD:
        case GUMBO_TAG_TFOOT:
            // Checked before clear_to_table, because a tag that is left out must not close the
            // open section. The elements to be cleared do not matter, as the depth is counted from
            // the table itself.
            if (table_depth() + 1 > max_depth_) {
                return false;
            }
            clear_to_table();
            push(token, Namespace::HTML, false);
            if (tag == GUMBO_TAG_CAPTION) {
                formatting_.push_back({tag, {}, 0, false});
            }
            return true;
        case GUMBO_TAG_COL:
            if (mode() != Mode::COLUMN_GROUP) {
                clear_to_table();
                push_implied(GUMBO_TAG_COLGROUP);
            }
            return true;
        case GUMBO_TAG_TR:
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH: {
            // This covers the implied elements pushed below, which are not checked on their own. A
            // td straight in a table at depth 4 gets a tbody at 5 and a tr at 6 and lands at 7
            // itself, so with a limit of 6 nothing is pushed.
            if (row_or_cell_depth(tag) > max_depth_) {
                return false;
            }
            if (mode() == Mode::TABLE) {
                clear_to_table();
                push_implied(GUMBO_TAG_TBODY);
            }
            // The mode is read afresh here: when a tbody was just implied, a td or th comes
            // through this branch as well and gets its implied row.
            if (tag == GUMBO_TAG_TR || mode() == Mode::TABLE_BODY) {
                pop_while_above(GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT);
                if (tag == GUMBO_TAG_TR) {
                    push(token, Namespace::HTML, false);
                    return true;
                }
                push_implied(GUMBO_TAG_TR);
            }
            pop_while_above(GUMBO_TAG_TR, GUMBO_TAG_TR, GUMBO_TAG_TR);
            push(token, Namespace::HTML, false);
            // The marker keeps formatting elements opened outside the cell from being reopened in
            // it; close_cell_or_caption removes it.
            formatting_.push_back({tag, {}, 0, false});
            return true;
        }
        case GUMBO_TAG_TABLE: {
            // A table placed directly in a table, not in a cell, closes the open one and starts
            // beside it. If no table is in table scope the parser ignores the tag.
            const std::size_t table = find_in_scope(GUMBO_TAG_TABLE, GUMBO_TAG_TABLE, true);
            if (table == NONE) {
                return true;
            }
            pop_to(table);
            return start(token);
        }
        case GUMBO_TAG_STYLE:
        case GUMBO_TAG_SCRIPT:
        case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_INPUT:
        case GUMBO_TAG_FORM:
            // These are opened where they stand. All other tags that reach the default are moved
            // out in front of the table, so their depth is counted from the table's parent.
            return start_in_body(token, false);
        default:
            return start_in_body(token, true);
    }
}

// Rows and cells may also stand in a template without a table; the innermost open element then
// serves as the base.
std::size_t NestingLimiter::table_depth() const {
    const std::size_t table = find_last(GUMBO_TAG_TABLE);
    return table == NONE ? stack_.back().depth : stack_[table].depth;
}

// Gives the depth at which a tr, td or th would land, with the implied elements included. In a
// tbody at depth 5, a tr lands at 6 and a td at 7, behind an implied row. In a row at depth 6, a
// td lands at 7 and another tr at 6, since it closes the open row first.
std::size_t NestingLimiter::row_or_cell_depth(GumboTag tag) const {
    const std::size_t cell = tag == GUMBO_TAG_TR ? 0 : 1;
    if (mode() == Mode::TABLE) {
        return table_depth() + 2 + cell;
    }
    for (std::size_t i = stack_.size(); i-- > 0;) {
        const GumboTag open = stack_[i].tag;
        if (mode() == Mode::ROW && cell == 1 && open == GUMBO_TAG_TR) {
            return stack_[i].depth + 1;
        }
        if (open == GUMBO_TAG_TBODY || open == GUMBO_TAG_THEAD || open == GUMBO_TAG_TFOOT) {
            return stack_[i].depth + 1 + cell;
        }
    }
    return table_depth() + 2 + cell;
}

// Works in the parser's order: tags that it ignores, elements that the new one closes, then the
// depth check, the reopening of formatting elements and the push. When foster is true, the element
// goes in front of the nearest table, provided that a table, a section or a row is on top of the
// stack.
bool NestingLimiter::start_in_body(const Token& token, bool foster) {
    const GumboTag tag = token.tag;
    // A frameset can still take over while nothing in the page has fixed the body, either by
    // content that rules it out or by bringing the body into being.
    if (tag == GUMBO_TAG_FRAMESET && outside_template() && (frameset_ok_ || !body_inserted_)) {
        return start_frameset(token);
    }
    if (tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_BODY ||
        tag == GUMBO_TAG_FRAMESET || tag == GUMBO_TAG_FRAME || has(tag, TABLE_PART)) {
        return true;
    }
    if (tag == GUMBO_TAG_NOSCRIPT && !body_started_) {
        if (!push_checked(token, Namespace::HTML, false)) {
            return false;
        }
        // mode_inside has no case for noscript, because only one that stands before the body has
        // rules of its own. So the mode is set here by hand.
        stack_.back().mode = Mode::NOSCRIPT;
        return true;
    }
    // Forms do not nest, but in templates.
    const bool in_template = tag == GUMBO_TAG_FORM && find_last(GUMBO_TAG_TEMPLATE) != NONE;
    // While one form is open, the parser ignores further form start tags outside templates. They
    // are kept, as they open nothing.
    if (tag == GUMBO_TAG_FORM && !in_template) {
        if (form_open_) {
            return true;
        }
        form_open_ = true;
    }
    // A button or option closes its open namesake and then reopens formatting elements,
    // so it may land deeper than the element it closed: left out, it must leave the stack
    // as it was.
    OpenElements saved_stack;
    std::vector<FormattingEntry> saved_formatting;
    if (tag == GUMBO_TAG_BUTTON || tag == GUMBO_TAG_OPTION || tag == GUMBO_TAG_OPTGROUP) {
        saved_stack = stack_;
        saved_formatting = formatting_;
    }
    if (!close_before_opening(token, foster)) {
        return false;
    }
    // A leaf skips the depth check. It holds no further elements, so it goes at most one level
    // past the limit, which NESTING_MARGIN allows for.
    if (is_leaf(token)) {
        return start_leaf(token, foster);
    }
    const bool reconstructs = !has(tag, NO_RECONSTRUCT);
    const std::size_t pending = reconstructs ? pending_formatting() : 0;
    // The reopened formatting elements count too, as the new element goes inside them. With a
    // limit of 128, an element at insertion depth 126 with one pending lands at 128 and stays;
    // with two pending it would land at 129.
    if (tag != GUMBO_TAG_A && insertion_depth(foster) + pending + 1 > max_depth_) {
        if (tag == GUMBO_TAG_FORM && !in_template) {
            // The form was not opened after all. Were the flag left set, the next form would be
            // taken for a nested one and get no stack entry.
            form_open_ = false;
        }
        if (!saved_stack.empty()) {
            stack_ = std::move(saved_stack);
            formatting_ = std::move(saved_formatting);
        }
        return false;
    }
    if (reconstructs) {
        // Only a link can still need trimming here: for other tags the check above has shown that
        // the pending elements fit.
        reconstruct(foster, true);
    }
    const Namespace space = tag == GUMBO_TAG_SVG    ? Namespace::SVG
                            : tag == GUMBO_TAG_MATH ? Namespace::MATHML
                                                    : Namespace::HTML;
    push(token, space, foster);
    if (has(tag, FORMATTING)) {
        add_formatting(token);
    } else if (has(tag, MARKER)) {
        formatting_.push_back({tag, {}, 0, false});
    }
    return true;
}

// Closes what the parser closes before it opens the new element. False comes only from the nobr
// case, which finds the depth too great and has then already restored the stack.
bool NestingLimiter::close_before_opening(const Token& token, bool foster) {
    const GumboTag tag = token.tag;
    if (has(tag, CLOSES_P) && tag != GUMBO_TAG_TABLE) {
        close_p_in_button_scope();
    }
    // In quirks mode a table stays inside an open p, so the p must remain on the stack and counts
    // as a level.
    if (tag == GUMBO_TAG_TABLE && !quirks_) {
        close_p_in_button_scope();
    }
    if (tag == GUMBO_TAG_LI || tag == GUMBO_TAG_DD || tag == GUMBO_TAG_DT) {
        // A heading closes another only when that one is the innermost open element. With a span
        // between them, the two nest.
        close_list_item(tag);
    } else if (is_heading(tag) && is_heading(stack_.back().tag)) {
        pop_to(stack_.size() - 1);
    } else if (tag == GUMBO_TAG_BUTTON) {
        pop_to(find_in_scope(GUMBO_TAG_BUTTON, GUMBO_TAG_BUTTON));
    } else if (tag == GUMBO_TAG_OPTION || tag == GUMBO_TAG_OPTGROUP) {
        if (stack_.back().tag == GUMBO_TAG_OPTION) {
            pop_to(stack_.size() - 1);
        }
    } else if ((tag == GUMBO_TAG_RB || tag == GUMBO_TAG_RTC || tag == GUMBO_TAG_RP ||
                tag == GUMBO_TAG_RT) &&
               find_in_scope(GUMBO_TAG_RUBY, GUMBO_TAG_RUBY) != NONE) {
        // Within a ruby, the elements whose end tags are implied close first, an rtc only
        // before an rb or rtc; outside one, these nest like any other element.
        while (
            has_implied_end_tag(stack_.back()) &&
            (stack_.back().tag != GUMBO_TAG_RTC || tag == GUMBO_TAG_RB || tag == GUMBO_TAG_RTC)) {
            pop_to(stack_.size() - 1);
        }
    } else if (tag == GUMBO_TAG_A) {
        forget_open_link();
    } else if (tag == GUMBO_TAG_NOBR && find_in_scope(GUMBO_TAG_NOBR, GUMBO_TAG_NOBR) != NONE) {
        // Where the new element lands is known only after the adoption agency has run:
        // left out, it must leave the stack as it was.
        OpenElements stack = stack_;
        std::vector<FormattingEntry> formatting = formatting_;
        // No trimming here: it would write end tags to the output and set went_deeper_, and
        // restoring the two copies below would undo neither.
        reconstruct(foster, false);
        end_formatting(GUMBO_TAG_NOBR);
        if (insertion_depth(foster) + pending_formatting() + 1 > max_depth_) {
            stack_ = std::move(stack);
            formatting_ = std::move(formatting);
            return false;
        }
    }
    return true;
}

// Leaves cannot hold further elements. A self-closing svg or math is complete with its start tag,
// while the same tag without the slash opens a level.
bool NestingLimiter::is_leaf(const Token& token) {
    const GumboTag tag = token.tag;
    return has(tag, VOID) || has(tag, RAW_TEXT) || tag == GUMBO_TAG_PLAINTEXT ||
           (token.self_closing && (tag == GUMBO_TAG_SVG || tag == GUMBO_TAG_MATH));
}

bool NestingLimiter::start_leaf(const Token& token, bool foster) {
    const GumboTag tag = token.tag;
    // The three levels are checked together: with a limit of 128, an isindex at insertion depth
    // 125 reaches 128 and is kept, and at 126 it would reach 129.
    if (tag == GUMBO_TAG_ISINDEX && insertion_depth(foster) + 3 > max_depth_) {
        return false;  // the parser makes a form, a label and an input of it
    }
    if (!has(tag, NO_RECONSTRUCT)) {
        reconstruct(foster, true);
    }
    // Nothing closes a plaintext element, so it stays on the stack. Void and raw text elements get
    // no entry, since they are over before the limiter sees the next token.
    if (tag == GUMBO_TAG_PLAINTEXT) {
        push(token, Namespace::HTML, foster);
    }
    return true;
}

// An end tag never adds a level, so no depth is checked here. What counts is that the same
// elements leave the stack as in the parser; otherwise later depths would be wrong. Cases that
// close an outer construct send the token through again, to be judged by the mode that remains.
void NestingLimiter::end(const Token& token) {
    const GumboTag tag = token.tag;
    if (in_foreign_content() && close_foreign_element(token)) {
        return;
    }
    switch (mode()) {
        case Mode::NOSCRIPT:
            // The end tag of br ends the noscript like body content and is then handled outside
            // it. Other end tags are ignored here.
            if (tag == GUMBO_TAG_NOSCRIPT || tag == GUMBO_TAG_BR) {
                pop_to(find_last(GUMBO_TAG_NOSCRIPT));
            }
            if (tag == GUMBO_TAG_BR) {
                end(token);
            }
            return;
        case Mode::SELECT:
        case Mode::SELECT_IN_TABLE:
            end_in_select(token);
            return;
        case Mode::COLUMN_GROUP:
            if (tag != GUMBO_TAG_COL) {
                pop_to(find_last(GUMBO_TAG_COLGROUP));
                if (tag != GUMBO_TAG_COLGROUP) {
                    end(token);
                }
            }
            return;
        case Mode::CELL:
        case Mode::CAPTION:
            if (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH || tag == GUMBO_TAG_CAPTION) {
                if (find_in_scope(tag, tag, true) != NONE) {
                    close_cell_or_caption();
                }
                return;
            }
            if (tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_THEAD ||
                tag == GUMBO_TAG_TFOOT || tag == GUMBO_TAG_TR) {
                // Such an end tag closes the cell or caption only if the element that it names is
                // open in the same table. Without this test, a stray one would close a cell that
                // the parser keeps open.
                if (find_in_scope(tag, tag, true) != NONE) {
                    close_cell_or_caption();
                    end(token);
                }
                return;
            }
            break;
        case Mode::TABLE:
        case Mode::TABLE_BODY:
        case Mode::ROW:
            if (tag == GUMBO_TAG_TABLE || tag == GUMBO_TAG_TBODY || tag == GUMBO_TAG_THEAD ||
                tag == GUMBO_TAG_TFOOT || tag == GUMBO_TAG_TR) {
                // When the element is not in scope, find_in_scope gives NONE and pop_to changes
                // nothing, so a stray end tag has no effect.
                pop_to(find_in_scope(tag, tag, true));
                return;
            }
            if (has(tag, TABLE_PART) || tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML) {
                return;
            }
            break;
        case Mode::FRAMESET:
            if (tag == GUMBO_TAG_FRAMESET) {
                pop_to(stack_.size() - 1);
                // With the outermost frameset gone only the bottom element is left. Its new mode
                // makes whatever follows open nothing.
                if (stack_.size() == 1) {
                    stack_.back().mode = Mode::AFTER_FRAMESET;
                }
            }
            return;
        case Mode::AFTER_FRAMESET:
            return;
        case Mode::BODY:
        case Mode::TEMPLATE:
            break;
    }
    end_in_body(token);
}

// Looks for the name among the SVG and MathML elements on top of the stack and stops at the first
// HTML element. When nothing matches, end goes on with the HTML rules.
bool NestingLimiter::close_foreign_element(const Token& token) {
    const std::string_view name = name_compared(token);
    for (std::size_t i = stack_.size(); i-- > 0 && stack_[i].space != Namespace::HTML;) {
        if (same_name(stack_[i].name, name)) {
            pop_to(i);
            return true;
        }
    }
    return false;
}

void NestingLimiter::end_in_select(const Token& token) {
    const GumboTag tag = token.tag;
    if (tag == GUMBO_TAG_OPTION || tag == GUMBO_TAG_OPTGROUP) {
        // The end tag of an optgroup also closes an option that stands directly in that group; the
        // second test then closes the group itself. The end tag of an option closes an option on
        // top and nothing else.
        if (stack_.back().tag == GUMBO_TAG_OPTION &&
            (tag == GUMBO_TAG_OPTION ||
             (stack_.size() > 1 && stack_[stack_.size() - 2].tag == tag))) {
            pop_to(stack_.size() - 1);
        }
        if (stack_.back().tag == tag) {
            pop_to(stack_.size() - 1);
        }
    } else if (tag == GUMBO_TAG_SELECT ||
               (mode() == Mode::SELECT_IN_TABLE &&
                (has(tag, TABLE_PART) || tag == GUMBO_TAG_TABLE) && tag != GUMBO_TAG_COL &&
                tag != GUMBO_TAG_COLGROUP && find_in_scope(tag, tag, true) != NONE)) {
        // In a table, the end tag of an open cell, row, section or table closes the select first
        // and is then handled again for the element that it names.
        pop_to(find_last(GUMBO_TAG_SELECT));
        if (tag != GUMBO_TAG_SELECT) {
            end(token);
        }
    } else if (tag == GUMBO_TAG_TEMPLATE) {
        end_in_body(token);
    }
}

void NestingLimiter::end_in_body(const Token& token) {
    const GumboTag tag = token.tag;
    if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_BR ||
        has(tag, TABLE_PART)) {
        return;
    }
    if (tag == GUMBO_TAG_HEAD) {
        body_started_ = true;
        head_closed_ = head_closed_ || outside_template();
        return;
    }
    if (has(tag, FORMATTING)) {
        end_formatting(tag);
        return;
    }
    if (tag == GUMBO_TAG_FORM) {
        end_form();
        return;
    }
    if (has(tag, SCOPED_END)) {
        // The target is looked up before the pop, because afterwards the stack no longer tells
        // whether the element was there. The marker may be cleared only if it was; otherwise the
        // marker of some outer element would go.
        const std::size_t target = scoped_end_target(tag);
        pop_to(target);
        if (target != NONE && has(tag, MARKER)) {
            clear_to_marker();
        }
        return;
    }
    end_any_other(tag);
}

void NestingLimiter::end_form() {
    const std::size_t form = find_in_scope(GUMBO_TAG_FORM, GUMBO_TAG_FORM);
    // In a template a form closes like an ordinary element, along with everything above it, and
    // form_open_ is left alone.
    if (find_last(GUMBO_TAG_TEMPLATE) != NONE) {
        pop_to(form);
        return;
    }
    form_open_ = false;
    if (form != NONE) {
        // The end tags that the parser implies close first; then the form alone leaves.
        while (stack_.size() - 1 > form && has_implied_end_tag(stack_.back())) {
            pop_to(stack_.size() - 1);
        }
        // What is still open above the form keeps its recorded depth, because in the tree it
        // remains inside the form. With a form at 3 and a div at 4, content that follows still
        // goes into the div and lands at 5.
        remove_from_stack(form, form + 1);
    }
}

// Finds the element that an end tag closes, or NONE. A p is not looked for beyond a button, nor an
// li beyond a list. Headings match one another, so the end tag of an h2 closes an open h1.
std::size_t NestingLimiter::scoped_end_target(GumboTag tag) const {
    if (tag == GUMBO_TAG_P) {
        return find_in_scope(GUMBO_TAG_P, GUMBO_TAG_BUTTON);
    }
    if (tag == GUMBO_TAG_LI) {
        return find_in_scope(GUMBO_TAG_LI, GUMBO_TAG_OL, false, GUMBO_TAG_UL);
    }
    if (is_heading(tag)) {
        for (std::size_t i = stack_.size(); i-- > 0;) {
            if (stack_[i].space == Namespace::HTML && is_heading(stack_[i].tag)) {
                return i;
            }
            if (is_scope_boundary(stack_[i])) {
                break;
            }
        }
        return NONE;
    }
    return find_in_scope(tag, tag);
}

void NestingLimiter::end_any_other(GumboTag tag) {
    // This spares the walk down the stack for end tags without an open element of that name.
    if (!stack_.holds_html(tag)) {
        return;
    }
    for (std::size_t i = stack_.size(); i-- > 0;) {
        if (stack_[i].space == Namespace::HTML && matches(stack_[i], tag)) {
            pop_to(i);
            return;
        }
        // A special element shields what lies below it: with a div open inside a span, the end tag
        // of the span is ignored.
        if (is_special(stack_[i])) {
            return;
        }
    }
}

// For SVG and MathML elements the scope boundaries serve as the special ones.
bool NestingLimiter::is_special(const OpenElement& open) const {
    return open.space == Namespace::HTML ? has(open.tag, SPECIAL) : is_scope_boundary(open);
}

// Models the adoption agency algorithm. Each round takes the latest list entry for the tag. With
// nothing special open above its element, that element is popped and its entry erased. Otherwise
// the block is moved out and a copy goes into it. For a p inside a b, the first round puts the p
// where the b was with a copy of b inside, and the second closes the copy, so the p ends one level
// higher. The parser stops after eight rounds, and so does this.
void NestingLimiter::end_formatting(GumboTag tag) {
    for (int round = 0; round < 8; ++round) {
        const std::size_t entry = last_formatting(tag);
        if (entry == NONE) {
            return;
        }
        const std::size_t element = open_element_of(formatting_[entry].id);
        // The element is closed already and only waits to be reopened. Dropping its entry is what
        // makes the end tags written by reconstruct work.
        if (element == NONE) {
            formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(entry));
            return;
        }
        // The element is open but out of reach, for example outside the current table cell, so the
        // end tag has no effect.
        if (find_in_scope(tag, tag) == NONE) {
            return;
        }
        std::size_t block = element + 1;
        while (block < stack_.size() && !is_special(stack_[block])) {
            ++block;
        }
        if (block == stack_.size()) {
            pop_to(element);
            formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(entry));
            return;
        }
        move_furthest_block(element, block);
    }
}

// Rearranges the stack for one round. Take a b at depth 1, an i at 2 and a p at 3, and the end tag
// of b: the i moves to 1, the p to 2, and a copy of b lands in the p at 3. The formatting element
// must not be the bottom entry, as the one below it becomes the new parent.
void NestingLimiter::move_furthest_block(std::size_t element, std::size_t block) {
    // Up to three elements below the furthest block: formatting ones move with it, others
    // leave the stack.
    std::size_t moved_from = block;
    for (int step = 0; step < 3 && moved_from - 1 > element; ++step) {
        if (on_formatting_list(stack_[moved_from - 1])) {
            --moved_from;
        } else {
            // Removed directly, without mark_closed, as the element has no list entry to mark.
            // Both indexes shift down by one with it.
            stack_.erase(moved_from - 1, moved_from);
            --moved_from;
            --block;
        }
    }
    // Formatting elements further down stay open where they are, but gumbo no longer
    // acts on their end tags.
    for (std::size_t i = element + 1; i < moved_from; ++i) {
        forget_entry(stack_[i].formatting);
    }
    // The old depth is needed further down to shift what the block held, and the loop in between
    // overwrites it.
    const std::size_t old_block_depth = stack_[block].depth;
    std::size_t depth = stack_[element - 1].depth;
    if (is_foster_target(stack_[element - 1])) {
        // Nothing may be put straight into a table or its rows, so the block goes in front of the
        // table, at the table's own depth.
        depth = table_depth() - 1;
    }
    for (std::size_t i = moved_from; i <= block; ++i) {
        stack_[i].depth = ++depth;
    }
    // The copy of the formatting element goes right above the furthest block; what
    // the block held is now one level deeper than the block.
    OpenElement copy = stack_[element];
    copy.depth = stack_[block].depth + 1;
    const std::size_t shift_base = old_block_depth;
    for (std::size_t i = block + 1; i < stack_.size(); ++i) {
        // If the block went from depth 3 to 2, the copy is at 3, and an element that was at 4
        // inside the block gets 4 - 3 + 3 = 4.
        stack_[i].depth = stack_[i].depth - shift_base + copy.depth;
    }
    // The copy keeps the id of the original, so the list entry now belongs to the copy and stays
    // open; remove_from_stack would wrongly mark it closed. Inserting comes first because erasing
    // the lower element would shift the position of the block.
    stack_.insert(block + 1, copy);
    stack_.erase(element, element + 1);
}

bool NestingLimiter::has_implied_end_tag(const OpenElement& open) {
    static constexpr std::array IMPLIED_END{
        GUMBO_TAG_DD, GUMBO_TAG_DT, GUMBO_TAG_LI, GUMBO_TAG_OPTGROUP, GUMBO_TAG_OPTION,
        GUMBO_TAG_P,  GUMBO_TAG_RB, GUMBO_TAG_RP, GUMBO_TAG_RT,       GUMBO_TAG_RTC};
    return open.space == Namespace::HTML &&
           std::find(IMPLIED_END.begin(), IMPLIED_END.end(), open.tag) != IMPLIED_END.end();
}

void NestingLimiter::forget_entry(std::uint64_t id) {
    const auto entry = std::find_if(formatting_.begin(), formatting_.end(),
                                    [id](const FormattingEntry& e) { return e.id == id; });
    // Markers carry the id 0 too, as do elements without formatting, so without this test an
    // ordinary element could erase a marker.
    if (id != 0 && id != IMPLIED && entry != formatting_.end()) {
        formatting_.erase(entry);
    }
}

// An element can carry an id whose entry is gone, after forget_entry or when add_formatting has
// erased a fourth identical one. It then counts as an ordinary element.
bool NestingLimiter::on_formatting_list(const OpenElement& open) const {
    return open.formatting != 0 && open.formatting != IMPLIED &&
           std::any_of(formatting_.begin(), formatting_.end(),
                       [&open](const FormattingEntry& e) { return e.id == open.formatting; });
}

// Content that does not belong in a table is moved out in front of it when one of these is the
// innermost open element. In a cell or caption it stays where it is.
bool NestingLimiter::is_foster_target(const OpenElement& open) {
    return open.space == Namespace::HTML &&
           (open.tag == GUMBO_TAG_TABLE || open.tag == GUMBO_TAG_TBODY ||
            open.tag == GUMBO_TAG_THEAD || open.tag == GUMBO_TAG_TFOOT || open.tag == GUMBO_TAG_TR);
}

// Links do not nest, so a new one ends the earlier one. end_formatting may leave that one open,
// for instance when it is out of scope, so afterwards the element and its entry are looked up
// again and removed. The id is used since positions change in between.
void NestingLimiter::forget_open_link() {
    const std::size_t entry = last_formatting(GUMBO_TAG_A);
    if (entry == NONE) {
        return;
    }
    const std::uint64_t id = formatting_[entry].id;
    end_formatting(GUMBO_TAG_A);
    const std::size_t element = open_element_of(id);
    if (element != NONE) {
        remove_from_stack(element, element + 1);
    }
    const auto still = std::find_if(formatting_.begin(), formatting_.end(),
                                    [id](const FormattingEntry& e) { return e.id == id; });
    if (still != formatting_.end()) {
        formatting_.erase(still);
    }
}

// Must run right after the push of the element, because it writes the new id to the top of the
// stack. At most three identical elements stay on the list since the last marker, which bounds how
// many copies the parser reopens.
void NestingLimiter::add_formatting(const Token& token) {
    std::vector<std::pair<std::string, std::string_view>> attributes;
    for (const Attribute& attribute : token.attributes) {
        std::string name = lowercase(attribute.name);
        // The first of several attributes with the same name counts, as in the parser. Sorting
        // then makes elements compare equal whatever the order of their attributes.
        if (std::none_of(attributes.begin(), attributes.end(),
                         [&name](const auto& a) { return a.first == name; })) {
            attributes.emplace_back(std::move(name), attribute.value);
        }
    }
    std::sort(attributes.begin(), attributes.end());
    std::string signature;
    for (const auto& [name, value] : attributes) {
        signature.append(name).append(1, '=').append(value).append(1, '\0');
    }
    std::size_t identical = 0;
    std::size_t earliest = NONE;
    for (std::size_t i = formatting_.size(); i-- > 0 && !formatting_[i].is_marker();) {
        if (formatting_[i].tag == token.tag && formatting_[i].attributes == signature) {
            ++identical;
            earliest = i;
        }
    }
    if (identical >= 3) {
        // The fourth identical element pushes out the earliest of the other three. That one may
        // still be open on the stack, but it will not be reopened once closed.
        formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(earliest));
    }
    const std::uint64_t id = next_id_++;
    stack_.back().formatting = id;
    formatting_.push_back({token.tag, std::move(signature), id, true});
}

// Counts the entries at the end of the list whose elements are closed, back to the first open one
// or a marker. With b open and i and u closed after it, the result is 2. These are what the parser
// reopens before the next text or element.
std::size_t NestingLimiter::pending_formatting() const {
    std::size_t pending = 0;
    for (std::size_t i = formatting_.size();
         i-- > 0 && !formatting_[i].is_marker() && !formatting_[i].open;) {
        ++pending;
    }
    return pending;
}

// Reopens the pending formatting elements on the stack. With trim set, the latest ones are given
// up while they would go past the limit: their end tags are written to inserted_, and the parser
// drops them from its list. At depth 127 with a limit of 128 and b, i and u pending, u and i are
// given up and b lands at 128.
void NestingLimiter::reconstruct(bool foster, bool trim) {
    std::size_t pending = pending_formatting();
    if (pending == 0) {
        return;
    }
    if (trim) {
        std::size_t links = 0;
        for (std::size_t i = formatting_.size() - pending; i < formatting_.size(); ++i) {
            links += formatting_[i].tag == GUMBO_TAG_A ? 1 : 0;
        }
        // The walk goes from the latest entry back, so erasing one leaves the positions still to
        // be visited unchanged. The lower bound stays the same, since the list and pending shrink
        // together.
        for (std::size_t i = formatting_.size();
             i-- > formatting_.size() - pending &&
             insertion_depth(foster) + pending - links > max_depth_;) {
            // Links are not given up and are also left out of the sum above, so they may go past
            // the limit.
            if (formatting_[i].tag == GUMBO_TAG_A) {
                continue;
            }
            inserted_->append("</").append(gumbo_normalized_tagname(formatting_[i].tag));
            inserted_->append(1, '>');
            went_deeper_ = true;
            formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(i));
            --pending;
        }
    }
    for (std::size_t i = formatting_.size() - pending; i < formatting_.size(); ++i) {
        FormattingEntry& entry = formatting_[i];
        // The new element takes the id of its entry, which ties the two together again. Each one
        // opens inside the one before, so only the first can be moved out of a table.
        stack_.push_back(
            {entry.tag, Namespace::HTML, insertion_depth(foster) + 1, entry.id, mode(), {}});
        entry.open = true;
        foster = false;
    }
}

// Gives the depth of the parent that a new element would get; the element itself lands one deeper.
// For a table at 4 with a row on top of the stack, moved content has its parent at 3 and lands at
// 4, beside the table.
std::size_t NestingLimiter::insertion_depth(bool foster) const {
    if (stack_.empty()) {
        return 0;
    }
    const OpenElement& top = stack_.back();
    if (foster && is_foster_target(top)) {
        const std::size_t table = find_last(GUMBO_TAG_TABLE);
        return table == NONE ? top.depth : stack_[table].depth - 1;
    }
    return top.depth;
}

// On false nothing has changed, so callers may leave the tag out without any undoing.
bool NestingLimiter::push_checked(const Token& token, Namespace space, bool foster) {
    if (insertion_depth(foster) + 1 > max_depth_) {
        return false;
    }
    push(token, space, foster);
    return true;
}

void NestingLimiter::push(const Token& token, Namespace space, bool foster) {
    // The entry starts with formatting id 0; add_formatting fills in a real one for formatting
    // elements.
    stack_.push_back({token.tag, space, insertion_depth(foster) + 1, 0,
                      mode_inside(token.tag, space, mode()), name_compared(token)});
}

// For elements that the parser adds without a tag in the page. IMPLIED sets them apart from
// formatting elements, and no depth is checked here.
void NestingLimiter::push_implied(GumboTag tag) {
    stack_.push_back({tag,
                      Namespace::HTML,
                      insertion_depth(false) + 1,
                      IMPLIED,
                      mode_inside(tag, Namespace::HTML, mode()),
                      {}});
}

// Works out the mode for the content of an element when it is pushed, so popping needs no
// recomputation: the entry that becomes the top brings its own. Elements without a case inherit,
// which is why a div in a cell still has the mode CELL and a td start tag inside it closes that
// cell.
Mode NestingLimiter::mode_inside(GumboTag tag, Namespace space, Mode outside) {
    if (space != Namespace::HTML) {
        return outside;
    }
    switch (tag) {
        case GUMBO_TAG_TD:
        case GUMBO_TAG_TH:
            return Mode::CELL;
        case GUMBO_TAG_TR:
            return Mode::ROW;
        case GUMBO_TAG_TBODY:
        case GUMBO_TAG_THEAD:
        case GUMBO_TAG_TFOOT:
            return Mode::TABLE_BODY;
        case GUMBO_TAG_CAPTION:
            return Mode::CAPTION;
        case GUMBO_TAG_COLGROUP:
            return Mode::COLUMN_GROUP;
        case GUMBO_TAG_TABLE:
            return Mode::TABLE;
        case GUMBO_TAG_SELECT:
            // In any table mode, cells and captions included, table tags must be able to close the
            // select, and that needs the other mode.
            return outside == Mode::BODY || outside == Mode::TEMPLATE || outside == Mode::NOSCRIPT
                       ? Mode::SELECT
                       : Mode::SELECT_IN_TABLE;
        case GUMBO_TAG_TEMPLATE:
            return Mode::TEMPLATE;
        case GUMBO_TAG_FRAMESET:
            return Mode::FRAMESET;
        default:
            // In a template, any other element switches to the rules of body.
            return outside == Mode::TEMPLATE ? Mode::BODY : outside;
    }
}

bool NestingLimiter::is_scope_boundary(const OpenElement& open) const {
    if (open.space == Namespace::SVG) {
        return open.tag == GUMBO_TAG_FOREIGNOBJECT || open.tag == GUMBO_TAG_DESC ||
               open.tag == GUMBO_TAG_TITLE;
    }
    if (open.space == Namespace::MATHML) {
        return open.tag == GUMBO_TAG_MI || open.tag == GUMBO_TAG_MO || open.tag == GUMBO_TAG_MN ||
               open.tag == GUMBO_TAG_MS || open.tag == GUMBO_TAG_MTEXT ||
               open.tag == GUMBO_TAG_ANNOTATION_XML;
    }
    return has(open.tag, SCOPE);
}

// Searches from the innermost element outwards and gives up at a boundary. The tag is compared
// before the boundary, so callers without an additional boundary can pass the tag itself as extra.
// With table_scope set, only table, html and template stop the search, and extra and other play no
// part.
std::size_t NestingLimiter::find_in_scope(GumboTag tag, GumboTag extra, bool table_scope,
                                          GumboTag other) const {
    if (!stack_.holds_html(tag)) {
        return NONE;
    }
    for (std::size_t i = stack_.size(); i-- > 0;) {
        const OpenElement& open = stack_[i];
        if (open.space == Namespace::HTML && open.tag == tag) {
            return i;
        }
        const bool boundary =
            table_scope ? open.space == Namespace::HTML &&
                              (open.tag == GUMBO_TAG_TABLE || open.tag == GUMBO_TAG_HTML ||
                               open.tag == GUMBO_TAG_TEMPLATE)
                        : is_scope_boundary(open) || (open.space == Namespace::HTML &&
                                                      (open.tag == extra || open.tag == other));
        if (boundary) {
            return NONE;
        }
    }
    return NONE;
}

// Unlike find_in_scope, this looks past all boundaries, so it suits only elements whose position
// is already implied by the mode, or a plain test whether one is open anywhere.
std::size_t NestingLimiter::find_last(GumboTag tag) const {
    if (!stack_.holds_html(tag)) {
        return NONE;
    }
    for (std::size_t i = stack_.size(); i-- > 0;) {
        if (stack_[i].tag == tag && stack_[i].space == Namespace::HTML) {
            return i;
        }
    }
    return NONE;
}

std::size_t NestingLimiter::last_formatting(GumboTag tag) const {
    for (std::size_t i = formatting_.size(); i-- > 0 && !formatting_[i].is_marker();) {
        if (formatting_[i].tag == tag) {
            return i;
        }
    }
    return NONE;
}

std::size_t NestingLimiter::open_element_of(std::uint64_t id) const {
    for (std::size_t i = stack_.size(); i-- > 0;) {
        if (stack_[i].formatting == id) {
            return i;
        }
    }
    return NONE;
}

// Closes the item that a new li, dd or dt follows, along with all that is open in it; dd and dt
// close each other. Special elements end the search, so an item in an inner list does not close
// one of the outer list, but an address, div or p in between does not protect the item.
void NestingLimiter::close_list_item(GumboTag tag) {
    for (std::size_t i = stack_.size(); i-- > 0;) {
        const OpenElement& open = stack_[i];
        const bool same_kind =
            open.space == Namespace::HTML &&
            (tag == GUMBO_TAG_LI ? open.tag == GUMBO_TAG_LI
                                 : open.tag == GUMBO_TAG_DD || open.tag == GUMBO_TAG_DT);
        if (same_kind) {
            pop_to(i);
            return;
        }
        if (is_special(open) && open.tag != GUMBO_TAG_ADDRESS && open.tag != GUMBO_TAG_DIV &&
            open.tag != GUMBO_TAG_P) {
            return;
        }
    }
}

void NestingLimiter::close_cell_or_caption() {
    for (std::size_t i = stack_.size(); i-- > 0;) {
        const GumboTag tag = stack_[i].tag;
        if (stack_[i].space == Namespace::HTML &&
            (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH || tag == GUMBO_TAG_CAPTION)) {
            pop_to(i);
            // The marker was added when the cell or caption was opened. It has to go too, with the
            // entries behind it, or the formatting elements from before would never be reopened.
            clear_to_marker();
            return;
        }
    }
}

// Keeps the element that is found and pops only what is above it. A template stops the search as
// well, so that rows in it cannot close elements outside. If nothing is found the stack stays as
// it is.
void NestingLimiter::pop_while_above(GumboTag a, GumboTag b, GumboTag c) {
    for (std::size_t i = stack_.size(); i-- > 0;) {
        const GumboTag tag = stack_[i].tag;
        if (stack_[i].space == Namespace::HTML &&
            (tag == a || tag == b || tag == c || tag == GUMBO_TAG_TEMPLATE)) {
            pop_to(i + 1);
            return;
        }
    }
}

// Takes the marker away along with the entries behind it. A list without a marker is emptied.
void NestingLimiter::clear_to_marker() {
    while (!formatting_.empty()) {
        const bool marker = formatting_.back().is_marker();
        formatting_.pop_back();
        if (marker) {
            return;
        }
    }
}

void NestingLimiter::pop_to(std::size_t index) {
    // The bottom element is never popped. Callers pass the result of a search straight in, so NONE
    // must do nothing here, like any other index past the top.
    if (index > 0 && index < stack_.size()) {
        remove_from_stack(index, stack_.size());
    }
}

void NestingLimiter::remove_from_stack(std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
        // Closed elements stay on the formatting list and only lose their open flag, which makes
        // them pending: a b closed along with its p is reopened by the next text. This has to
        // happen before the erase, while the ids can still be read.
        mark_closed(stack_[i]);
    }
    stack_.erase(first, last);
}

void NestingLimiter::mark_closed(const OpenElement& open) {
    // Elements without a formatting id must not be looked up, since the id 0 would match a marker.
    if (open.formatting == 0 || open.formatting == IMPLIED) {
        return;
    }
    for (std::size_t i = formatting_.size(); i-- > 0;) {
        if (formatting_[i].id == open.formatting) {
            formatting_[i].open = false;
            return;
        }
    }
}

}  // namespace quorvane::nesting
