#include "services/html/nesting_limit.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvane {

namespace {

// What the HTML5 tree builder does with a tag, as far as the depth of its tree depends on it.
enum Trait : std::uint32_t {
    VOID = 1u << 0,            // never holds children
    RAW_TEXT = 1u << 1,        // its contents are text up to its own end tag
    FORMATTING = 1u << 2,      // kept on the list of active formatting elements
    SPECIAL = 1u << 3,         // stops the search of "any other end tag" and the adoption agency
    CLOSES_P = 1u << 4,        // its start tag closes an open p element first
    SCOPE = 1u << 5,           // bounds the search of an element "in scope"
    BREAKS_OUT = 1u << 6,      // its start tag leaves SVG and MathML content
    HEAD_CONTENT = 1u << 7,    // belongs in head; no body starts with it
    NO_RECONSTRUCT = 1u << 8,  // its start tag reopens no formatting element
    TABLE_PART = 1u << 9,      // table sections, rows, cells, captions and columns
    MARKER = 1u << 10,         // opens a scope of its own on the list of formatting elements
    SCOPED_END = 1u << 11,     // its end tag closes the element of its name in scope
};

using Traits = std::array<std::uint32_t, GUMBO_TAG_LAST + 1>;

constexpr void add(Traits& traits, std::uint32_t trait, std::initializer_list<GumboTag> tags) {
    for (const GumboTag tag : tags) {
        traits[tag] |= trait;
    }
}

constexpr Traits make_traits() {
    Traits t{};
    add(t, VOID, {GUMBO_TAG_AREA,    GUMBO_TAG_BASE,   GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,
                  GUMBO_TAG_BR,      GUMBO_TAG_COL,    GUMBO_TAG_EMBED,    GUMBO_TAG_FRAME,
                  GUMBO_TAG_HR,      GUMBO_TAG_IMAGE,  GUMBO_TAG_IMG,      GUMBO_TAG_INPUT,
                  GUMBO_TAG_ISINDEX, GUMBO_TAG_KEYGEN, GUMBO_TAG_LINK,     GUMBO_TAG_MENUITEM,
                  GUMBO_TAG_META,    GUMBO_TAG_PARAM,  GUMBO_TAG_SOURCE,   GUMBO_TAG_TRACK,
                  GUMBO_TAG_WBR});
    add(t, RAW_TEXT,
        {GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES, GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE,
         GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE, GUMBO_TAG_XMP});
    add(t, FORMATTING,
        {GUMBO_TAG_A, GUMBO_TAG_B, GUMBO_TAG_BIG, GUMBO_TAG_CODE, GUMBO_TAG_EM, GUMBO_TAG_FONT,
         GUMBO_TAG_I, GUMBO_TAG_NOBR, GUMBO_TAG_S, GUMBO_TAG_SMALL, GUMBO_TAG_STRIKE,
         GUMBO_TAG_STRONG, GUMBO_TAG_TT, GUMBO_TAG_U});
    add(t, SPECIAL,
        {GUMBO_TAG_ADDRESS,    GUMBO_TAG_APPLET,    GUMBO_TAG_AREA,     GUMBO_TAG_ARTICLE,
         GUMBO_TAG_ASIDE,      GUMBO_TAG_BASE,      GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,
         GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,      GUMBO_TAG_BR,       GUMBO_TAG_BUTTON,
         GUMBO_TAG_CAPTION,    GUMBO_TAG_CENTER,    GUMBO_TAG_COL,      GUMBO_TAG_COLGROUP,
         GUMBO_TAG_DD,         GUMBO_TAG_DETAILS,   GUMBO_TAG_DIR,      GUMBO_TAG_DIV,
         GUMBO_TAG_DL,         GUMBO_TAG_DT,        GUMBO_TAG_EMBED,    GUMBO_TAG_FIELDSET,
         GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,    GUMBO_TAG_FOOTER,   GUMBO_TAG_FORM,
         GUMBO_TAG_FRAME,      GUMBO_TAG_FRAMESET,  GUMBO_TAG_H1,       GUMBO_TAG_H2,
         GUMBO_TAG_H3,         GUMBO_TAG_H4,        GUMBO_TAG_H5,       GUMBO_TAG_H6,
         GUMBO_TAG_HEAD,       GUMBO_TAG_HEADER,    GUMBO_TAG_HGROUP,   GUMBO_TAG_HR,
         GUMBO_TAG_HTML,       GUMBO_TAG_IFRAME,    GUMBO_TAG_IMG,      GUMBO_TAG_INPUT,
         GUMBO_TAG_ISINDEX,    GUMBO_TAG_LI,        GUMBO_TAG_LINK,     GUMBO_TAG_LISTING,
         GUMBO_TAG_MAIN,       GUMBO_TAG_MARQUEE,   GUMBO_TAG_MENU,     GUMBO_TAG_MENUITEM,
         GUMBO_TAG_META,       GUMBO_TAG_NAV,       GUMBO_TAG_NOEMBED,  GUMBO_TAG_NOFRAMES,
         GUMBO_TAG_NOSCRIPT,   GUMBO_TAG_OBJECT,    GUMBO_TAG_OL,       GUMBO_TAG_P,
         GUMBO_TAG_PARAM,      GUMBO_TAG_PLAINTEXT, GUMBO_TAG_PRE,      GUMBO_TAG_SCRIPT,
         GUMBO_TAG_SECTION,    GUMBO_TAG_SELECT,    GUMBO_TAG_SOURCE,   GUMBO_TAG_STYLE,
         GUMBO_TAG_SUMMARY,    GUMBO_TAG_TABLE,     GUMBO_TAG_TBODY,    GUMBO_TAG_TD,
         GUMBO_TAG_TEMPLATE,   GUMBO_TAG_TEXTAREA,  GUMBO_TAG_TFOOT,    GUMBO_TAG_TH,
         GUMBO_TAG_THEAD,      GUMBO_TAG_TITLE,     GUMBO_TAG_TR,       GUMBO_TAG_TRACK,
         GUMBO_TAG_UL,         GUMBO_TAG_WBR,       GUMBO_TAG_XMP});
    add(t, CLOSES_P,
        {GUMBO_TAG_ADDRESS,    GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,   GUMBO_TAG_BLOCKQUOTE,
         GUMBO_TAG_CENTER,     GUMBO_TAG_DD,      GUMBO_TAG_DETAILS, GUMBO_TAG_DIR,
         GUMBO_TAG_DIV,        GUMBO_TAG_DL,      GUMBO_TAG_DT,      GUMBO_TAG_FIELDSET,
         GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,  GUMBO_TAG_FOOTER,  GUMBO_TAG_FORM,
         GUMBO_TAG_H1,         GUMBO_TAG_H2,      GUMBO_TAG_H3,      GUMBO_TAG_H4,
         GUMBO_TAG_H5,         GUMBO_TAG_H6,      GUMBO_TAG_HEADER,  GUMBO_TAG_HGROUP,
         GUMBO_TAG_HR,         GUMBO_TAG_LI,      GUMBO_TAG_LISTING, GUMBO_TAG_MAIN,
         GUMBO_TAG_MENU,       GUMBO_TAG_NAV,     GUMBO_TAG_OL,      GUMBO_TAG_P,
         GUMBO_TAG_PLAINTEXT,  GUMBO_TAG_PRE,     GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY,
         GUMBO_TAG_UL,         GUMBO_TAG_XMP});
    add(t, SCOPE,
        {GUMBO_TAG_APPLET, GUMBO_TAG_CAPTION, GUMBO_TAG_HTML, GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT,
         GUMBO_TAG_TABLE, GUMBO_TAG_TD, GUMBO_TAG_TEMPLATE, GUMBO_TAG_TH});
    add(t, BREAKS_OUT, {GUMBO_TAG_B,       GUMBO_TAG_BIG,    GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,
                        GUMBO_TAG_BR,      GUMBO_TAG_CENTER, GUMBO_TAG_CODE,       GUMBO_TAG_DD,
                        GUMBO_TAG_DIV,     GUMBO_TAG_DL,     GUMBO_TAG_DT,         GUMBO_TAG_EM,
                        GUMBO_TAG_EMBED,   GUMBO_TAG_H1,     GUMBO_TAG_H2,         GUMBO_TAG_H3,
                        GUMBO_TAG_H4,      GUMBO_TAG_H5,     GUMBO_TAG_H6,         GUMBO_TAG_HEAD,
                        GUMBO_TAG_HR,      GUMBO_TAG_I,      GUMBO_TAG_IMG,        GUMBO_TAG_LI,
                        GUMBO_TAG_LISTING, GUMBO_TAG_MENU,   GUMBO_TAG_META,       GUMBO_TAG_NOBR,
                        GUMBO_TAG_OL,      GUMBO_TAG_P,      GUMBO_TAG_PRE,        GUMBO_TAG_RUBY,
                        GUMBO_TAG_S,       GUMBO_TAG_SMALL,  GUMBO_TAG_SPAN,       GUMBO_TAG_STRONG,
                        GUMBO_TAG_STRIKE,  GUMBO_TAG_SUB,    GUMBO_TAG_SUP,        GUMBO_TAG_TABLE,
                        GUMBO_TAG_TT,      GUMBO_TAG_U,      GUMBO_TAG_UL,         GUMBO_TAG_VAR});
    add(t, HEAD_CONTENT,
        {GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_HEAD, GUMBO_TAG_HTML,
         GUMBO_TAG_LINK, GUMBO_TAG_META, GUMBO_TAG_NOFRAMES, GUMBO_TAG_NOSCRIPT, GUMBO_TAG_SCRIPT,
         GUMBO_TAG_STYLE, GUMBO_TAG_TEMPLATE, GUMBO_TAG_TITLE});
    add(t, NO_RECONSTRUCT,
        {GUMBO_TAG_BASE,     GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,  GUMBO_TAG_BODY,
         GUMBO_TAG_CAPTION,  GUMBO_TAG_COL,      GUMBO_TAG_COLGROUP, GUMBO_TAG_FRAME,
         GUMBO_TAG_FRAMESET, GUMBO_TAG_HEAD,     GUMBO_TAG_HTML,     GUMBO_TAG_IFRAME,
         GUMBO_TAG_ISINDEX,  GUMBO_TAG_LINK,     GUMBO_TAG_META,     GUMBO_TAG_NOEMBED,
         GUMBO_TAG_NOFRAMES, GUMBO_TAG_PARAM,    GUMBO_TAG_RB,       GUMBO_TAG_RP,
         GUMBO_TAG_RT,       GUMBO_TAG_RTC,      GUMBO_TAG_SCRIPT,   GUMBO_TAG_SOURCE,
         GUMBO_TAG_STYLE,    GUMBO_TAG_TABLE,    GUMBO_TAG_TBODY,    GUMBO_TAG_TD,
         GUMBO_TAG_TEMPLATE, GUMBO_TAG_TEXTAREA, GUMBO_TAG_TFOOT,    GUMBO_TAG_TH,
         GUMBO_TAG_THEAD,    GUMBO_TAG_TITLE,    GUMBO_TAG_TR,       GUMBO_TAG_TRACK});
    for (std::size_t tag = 0; tag < t.size(); ++tag) {
        if ((t[tag] & CLOSES_P) != 0 && tag != GUMBO_TAG_XMP) {
            t[tag] |= NO_RECONSTRUCT;
        }
    }
    add(t, TABLE_PART,
        {GUMBO_TAG_CAPTION, GUMBO_TAG_COL, GUMBO_TAG_COLGROUP, GUMBO_TAG_TBODY, GUMBO_TAG_TD,
         GUMBO_TAG_TFOOT, GUMBO_TAG_TH, GUMBO_TAG_THEAD, GUMBO_TAG_TR});
    add(t, SCOPED_END,
        {GUMBO_TAG_ADDRESS,    GUMBO_TAG_APPLET,   GUMBO_TAG_ARTICLE,    GUMBO_TAG_ASIDE,
         GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BUTTON,   GUMBO_TAG_CENTER,     GUMBO_TAG_DD,
         GUMBO_TAG_DETAILS,    GUMBO_TAG_DIR,      GUMBO_TAG_DIV,        GUMBO_TAG_DL,
         GUMBO_TAG_DT,         GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,
         GUMBO_TAG_FOOTER,     GUMBO_TAG_H1,       GUMBO_TAG_H2,         GUMBO_TAG_H3,
         GUMBO_TAG_H4,         GUMBO_TAG_H5,       GUMBO_TAG_H6,         GUMBO_TAG_HEADER,
         GUMBO_TAG_HGROUP,     GUMBO_TAG_LI,       GUMBO_TAG_LISTING,    GUMBO_TAG_MAIN,
         GUMBO_TAG_MARQUEE,    GUMBO_TAG_MENU,     GUMBO_TAG_NAV,        GUMBO_TAG_OBJECT,
         GUMBO_TAG_OL,         GUMBO_TAG_P,        GUMBO_TAG_PRE,        GUMBO_TAG_SECTION,
         GUMBO_TAG_SUMMARY,    GUMBO_TAG_TEMPLATE, GUMBO_TAG_UL});
    add(t, MARKER,
        {GUMBO_TAG_APPLET, GUMBO_TAG_CAPTION, GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT, GUMBO_TAG_TD,
         GUMBO_TAG_TEMPLATE, GUMBO_TAG_TH});
    return t;
}

constexpr Traits TRAITS = make_traits();

bool has(GumboTag tag, std::uint32_t trait) {
    return (TRAITS[tag] & trait) != 0;
}

bool is_heading(GumboTag tag) {
    return tag >= GUMBO_TAG_H1 && tag <= GUMBO_TAG_H6;
}

bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_tag_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(),
                      [](char a, char b) { return ascii_lower(a) == b; });
}

std::string lowercase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), ascii_lower);
    return lower;
}

enum class Namespace : std::uint8_t { HTML, SVG, MATHML };

// How the tokenizer reads what follows a start tag.
enum class Content : std::uint8_t { MARKUP, RAW_TEXT, SCRIPT, PLAINTEXT };

struct Attribute {
    std::string_view name;
    std::string_view value;
};

struct Token {
    bool end = false;
    GumboTag tag = GUMBO_TAG_UNKNOWN;
    std::string_view name;
    bool self_closing = false;
    std::vector<Attribute> attributes;
};

// The tag that opens at `open` ('<', then a letter or "/" and a letter), read through the
// tokenizer's tag and attribute states; the position after its '>', or npos when the text ends
// first (the tokenizer then drops the tag).
std::size_t read_tag(std::string_view html, std::size_t open, Token& token) {
    token.end = html[open + 1] == '/';
    std::size_t pos = open + (token.end ? 2 : 1);
    const std::size_t name_start = pos;
    while (pos < html.size() && !is_tag_space(html[pos]) && html[pos] != '/' && html[pos] != '>') {
        ++pos;
    }
    token.name = html.substr(name_start, pos - name_start);
    const std::string lower = lowercase(token.name);
    token.tag = gumbo_tagn_enum(lower.data(), static_cast<unsigned>(lower.size()));
    token.self_closing = false;
    token.attributes.clear();
    const auto skip_spaces = [&] {
        while (pos < html.size() && is_tag_space(html[pos])) {
            ++pos;
        }
    };
    while (true) {
        skip_spaces();
        if (pos >= html.size()) {
            return std::string_view::npos;
        }
        if (html[pos] == '>') {
            return pos + 1;
        }
        if (html[pos] == '/') {
            ++pos;
            if (pos < html.size() && html[pos] == '>') {
                token.self_closing = true;
                return pos + 1;
            }
            continue;
        }
        // An attribute name; its first character may be anything, '=' and quotes included.
        const std::size_t attribute_start = pos++;
        while (pos < html.size() && !is_tag_space(html[pos]) && html[pos] != '/' &&
               html[pos] != '>' && html[pos] != '=') {
            ++pos;
        }
        Attribute attribute{html.substr(attribute_start, pos - attribute_start), {}};
        skip_spaces();
        if (pos < html.size() && html[pos] == '=') {
            ++pos;
            skip_spaces();
            if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
                const std::size_t closing = html.find(html[pos], pos + 1);
                if (closing == std::string_view::npos) {
                    return std::string_view::npos;
                }
                attribute.value = html.substr(pos + 1, closing - pos - 1);
                pos = closing + 1;
            } else {
                // Unquoted: up to white space or '>'; quotes and slashes are part of it.
                const std::size_t value_start = pos;
                while (pos < html.size() && !is_tag_space(html[pos]) && html[pos] != '>') {
                    ++pos;
                }
                attribute.value = html.substr(value_start, pos - value_start);
            }
        }
        token.attributes.push_back(attribute);
    }
}

// Whether "</name" at `pos` is followed by what ends a tag name.
bool is_end_tag_of(std::string_view html, std::size_t pos, std::string_view name) {
    const std::size_t after = pos + 2 + name.size();
    return html.compare(pos, 2, "</") == 0 && after <= html.size() &&
           equals_ignoring_case(html.substr(pos + 2, name.size()), name) &&
           (after == html.size() || is_tag_space(html[after]) || html[after] == '/' ||
            html[after] == '>');
}

// The position of the end tag that closes a raw text or RCDATA element opened before `pos`.
std::size_t raw_text_end(std::string_view html, std::size_t pos, std::string_view name) {
    while ((pos = html.find("</", pos)) != std::string_view::npos) {
        if (is_end_tag_of(html, pos, name)) {
            return pos;
        }
        pos += 2;
    }
    return html.size();
}

// The same for a script, whose "<!--" starts an escaped part in which "<script" starts a part
// where "</script>" does not end the script.
std::size_t script_end(std::string_view html, std::size_t pos) {
    enum class State { DATA, ESCAPED, DOUBLE_ESCAPED } state = State::DATA;
    std::size_t dashes = 0;
    const auto starts_script_tag = [&html](std::size_t at) {
        const std::size_t after = at + 7;
        return after < html.size() && equals_ignoring_case(html.substr(at + 1, 6), "script") &&
               (is_tag_space(html[after]) || html[after] == '/' || html[after] == '>');
    };
    while (pos < html.size()) {
        if (state == State::DATA) {
            pos = html.find('<', pos);
            if (pos == std::string_view::npos) {
                return html.size();
            }
            if (is_end_tag_of(html, pos, "script")) {
                return pos;
            }
            if (html.compare(pos, 4, "<!--") == 0) {
                state = State::ESCAPED;
                dashes = 2;
                pos += 4;
            } else {
                ++pos;
            }
            continue;
        }
        const char c = html[pos];
        if (c == '-') {
            ++dashes;
            ++pos;
            continue;
        }
        if (c == '>' && dashes >= 2) {
            state = State::DATA;
        } else if (c == '<' && is_end_tag_of(html, pos, "script")) {
            if (state == State::ESCAPED) {
                return pos;
            }
            state = State::ESCAPED;
            pos += 8;
            dashes = 0;
            continue;
        } else if (c == '<' && state == State::ESCAPED && starts_script_tag(pos)) {
            state = State::DOUBLE_ESCAPED;
            pos += 7;
            dashes = 0;
            continue;
        }
        dashes = 0;
        ++pos;
    }
    return html.size();
}

// The position after a comment that starts at `open` with "<!--": it ends at "-->" or "--!>",
// and "<!-->" and "<!--->" are whole comments.
std::size_t comment_end(std::string_view html, std::size_t open) {
    std::size_t pos = open + 4;
    if (html.compare(pos, 1, ">") == 0) {
        return pos + 1;
    }
    if (html.compare(pos, 2, "->") == 0) {
        return pos + 2;
    }
    while ((pos = html.find("--", pos)) != std::string_view::npos) {
        if (html.compare(pos + 2, 1, ">") == 0) {
            return pos + 3;
        }
        if (html.compare(pos + 2, 2, "!>") == 0) {
            return pos + 4;
        }
        ++pos;
    }
    return html.size();
}

// Whether a doctype puts the parser in quirks mode, where a table does not close a paragraph.
bool is_quirks_doctype(std::string_view doctype) {
    const std::string lower = lowercase(doctype);
    std::size_t pos = 9;  // after "<!doctype"
    while (pos < lower.size() && is_tag_space(lower[pos])) {
        ++pos;
    }
    if (lower.compare(pos, 4, "html") != 0) {
        return true;
    }
    const bool has_system_id = lower.find("system") != std::string::npos ||
                               std::count(lower.begin(), lower.end(), '"') >= 4 ||
                               std::count(lower.begin(), lower.end(), '\'') >= 4;
    const bool legacy_public_id =
        lower.find("transitional") != std::string::npos ||
        lower.find("frameset") != std::string::npos || lower.find("html 3") != std::string::npos ||
        lower.find("html 2") != std::string::npos || lower.find("html 4.0//") != std::string::npos;
    return lower.find("public") != std::string::npos && legacy_public_id && !has_system_id;
}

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
};

struct OpenElement {
    GumboTag tag;
    Namespace space;
    std::size_t depth;         // below body, this element included
    std::uint64_t formatting;  // its entry on the list of active formatting elements, or 0
    Mode mode;                 // the insertion mode while it is the current element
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
        stack_.push_back({GUMBO_TAG_HTML, Namespace::HTML, 0, 0, Mode::BODY});
    }

    void doctype(std::string_view text) {
        if (!seen_tag_) {
            quirks_ = is_quirks_doctype(text);
        }
    }

    // Whether text of a CDATA section here would reach gumbo's table text handling while the
    // section is still buffered, which gumbo 0.10.1 answers with a failed assertion (abort).
    bool cdata_aborts_parser() const {
        return in_foreign_content() && at_integration_point() &&
               (mode() == Mode::TABLE || mode() == Mode::TABLE_BODY || mode() == Mode::ROW);
    }

    bool in_foreign_content() const {
        return !stack_.empty() && stack_.back().space != Namespace::HTML;
    }

    // Text between tags; `inserted` receives end tags that make the parser forget formatting
    // elements it would otherwise reopen too deep.
    void text(std::string_view text, std::string& inserted) {
        inserted_ = &inserted;
        const bool blank = std::all_of(text.begin(), text.end(),
                                       [](char c) { return is_tag_space(c) || c == '\0'; });
        const bool empty = std::all_of(text.begin(), text.end(), [](char c) { return c == '\0'; });
        if (empty) {
            return;
        }
        if (!blank) {
            body_started_ = true;
        }
        if (in_foreign_content() && !at_integration_point()) {
            return;
        }
        switch (mode()) {
            case Mode::NOSCRIPT:
                if (!blank) {
                    pop_to(find_last(GUMBO_TAG_NOSCRIPT));
                    this->text(text, inserted);
                }
                return;
            case Mode::TABLE:
            case Mode::TABLE_BODY:
            case Mode::ROW:
            case Mode::COLUMN_GROUP:
                if (!blank) {
                    if (mode() == Mode::COLUMN_GROUP) {
                        pop_to(find_last(GUMBO_TAG_COLGROUP));
                    }
                    reconstruct(true, true);
                }
                return;
            case Mode::SELECT:
            case Mode::SELECT_IN_TABLE:
                return;
            default:
                reconstruct(false, true);
        }
    }

    // Whether the start tag stays, and how the tokenizer reads what follows it.
    std::pair<bool, Content> start_tag(const Token& token, std::string& inserted) {
        inserted_ = &inserted;
        seen_tag_ = true;
        const Content content = content_after(token);
        const bool keep = start(token);
        if (!keep) {
            ++dropped_[token.tag];
            // Every other tag is left out for its depth.
            went_deeper_ = went_deeper_ || !std::exchange(foreign_select_left_out_, false);
        }
        return {keep, content};
    }

    // Whether the page would go deeper than the limit: a tag was left out or an end tag written.
    bool went_deeper() const { return went_deeper_; }

    // Whether the end tag stays.
    bool end_tag(const Token& token) {
        seen_tag_ = true;
        if (dropped_[token.tag] > 0) {
            --dropped_[token.tag];
            return false;
        }
        end(token);
        return true;
    }

  private:
    // The tokenizer reads raw text after the start tags of the HTML parser's own elements only.
    Content content_after(const Token& token) const {
        if (token.tag == GUMBO_TAG_PLAINTEXT) {
            return html_rules_apply(token) && !in_select() ? Content::PLAINTEXT : Content::MARKUP;
        }
        if (!has(token.tag, RAW_TEXT) || !html_rules_apply(token)) {
            return Content::MARKUP;
        }
        if (in_select() && token.tag != GUMBO_TAG_SCRIPT) {
            return token.tag == GUMBO_TAG_TEXTAREA ? Content::RAW_TEXT : Content::MARKUP;
        }
        return token.tag == GUMBO_TAG_SCRIPT ? Content::SCRIPT : Content::RAW_TEXT;
    }

    bool in_select() const { return mode() == Mode::SELECT || mode() == Mode::SELECT_IN_TABLE; }

    bool at_integration_point() const { return is_integration_point(stack_.size() - 1); }

    // SVG elements whose contents are HTML, and MathML elements whose start tags are.
    bool is_integration_point(std::size_t index) const {
        const OpenElement& top = stack_[index];
        if (top.space == Namespace::SVG) {
            return top.tag == GUMBO_TAG_FOREIGNOBJECT || top.tag == GUMBO_TAG_DESC ||
                   top.tag == GUMBO_TAG_TITLE;
        }
        return top.space == Namespace::MATHML &&
               (top.tag == GUMBO_TAG_MI || top.tag == GUMBO_TAG_MO || top.tag == GUMBO_TAG_MN ||
                top.tag == GUMBO_TAG_MS || top.tag == GUMBO_TAG_MTEXT);
    }

    static bool is_font_breakout(const Token& token) {
        return token.tag == GUMBO_TAG_FONT &&
               std::any_of(token.attributes.begin(), token.attributes.end(),
                           [](const Attribute& a) {
                               return equals_ignoring_case(a.name, "color") ||
                                      equals_ignoring_case(a.name, "face") ||
                                      equals_ignoring_case(a.name, "size");
                           });
    }

    // Whether a start tag is handled by the HTML rules rather than as SVG or MathML content.
    bool html_rules_apply(const Token& token) const {
        if (!in_foreign_content()) {
            return true;
        }
        if (at_integration_point()) {
            return token.tag != GUMBO_TAG_MGLYPH && token.tag != GUMBO_TAG_MALIGNMARK;
        }
        return false;
    }

    bool start(const Token& token) {
        const GumboTag tag = token.tag;
        if (in_foreign_content() && !html_rules_apply(token)) {
            if (has(tag, BREAKS_OUT) || is_font_breakout(token)) {
                std::size_t target = stack_.size() - 1;
                while (stack_[target].space != Namespace::HTML && !is_integration_point(target)) {
                    --target;
                }
                // Left out, the tag leaves the SVG or MathML elements open.
                const std::size_t pending = has(tag, NO_RECONSTRUCT) ? 0 : pending_formatting();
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
        if (!has(tag, HEAD_CONTENT)) {
            body_started_ = true;
        }
        switch (mode()) {
            case Mode::NOSCRIPT:
                if (tag == GUMBO_TAG_BASEFONT || tag == GUMBO_TAG_BGSOUND ||
                    tag == GUMBO_TAG_LINK || tag == GUMBO_TAG_META || tag == GUMBO_TAG_NOFRAMES ||
                    tag == GUMBO_TAG_STYLE || tag == GUMBO_TAG_NOSCRIPT || tag == GUMBO_TAG_HEAD ||
                    tag == GUMBO_TAG_HTML) {
                    return true;
                }
                pop_to(find_last(GUMBO_TAG_NOSCRIPT));
                return start(token);
            case Mode::SELECT:
            case Mode::SELECT_IN_TABLE:
                return start_in_select(token);
            case Mode::TEMPLATE:
                if (has(tag, TABLE_PART)) {
                    // The first table part in a template goes right into it.
                    if (stack_.back().depth + 1 > max_depth_) {
                        return false;
                    }
                    if (tag != GUMBO_TAG_COL) {
                        push(token, Namespace::HTML, false);
                    }
                    if (has(tag, MARKER)) {
                        formatting_.push_back({tag, {}, 0, false});
                    }
                    return true;
                }
                return start_in_body(token, false);
            case Mode::TABLE:
            case Mode::TABLE_BODY:
            case Mode::ROW:
            case Mode::COLUMN_GROUP:
                return start_in_table(token);
            case Mode::CELL:
            case Mode::CAPTION:
                if (has(tag, TABLE_PART)) {
                    // Rows and cells go deeper than the caption that they close.
                    if (mode() == Mode::CAPTION &&
                        (tag == GUMBO_TAG_TR || tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH) &&
                        table_depth() + (tag == GUMBO_TAG_TR ? 2 : 3) > max_depth_) {
                        return false;
                    }
                    close_cell_or_caption();
                    return start(token);
                }
                return start_in_body(token, false);
            case Mode::BODY:
                return start_in_body(token, false);
        }
        return true;
    }

    bool start_in_select(const Token& token) {
        const GumboTag tag = token.tag;
        if (tag == GUMBO_TAG_OPTION || tag == GUMBO_TAG_OPTGROUP) {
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
                pop_to(find_last(GUMBO_TAG_SELECT));
                return true;
            }
            // Left out, the tag leaves the select open.
            OpenElements saved_stack = stack_;
            std::vector<FormattingEntry> saved_formatting = formatting_;
            pop_to(find_last(GUMBO_TAG_SELECT));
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

    bool start_in_table(const Token& token) {
        const GumboTag tag = token.tag;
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
                if (row_or_cell_depth(tag) > max_depth_) {
                    return false;
                }
                if (mode() == Mode::TABLE) {
                    clear_to_table();
                    push_implied(GUMBO_TAG_TBODY);
                }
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
                formatting_.push_back({tag, {}, 0, false});
                return true;
            }
            case GUMBO_TAG_TABLE: {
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
                return start_in_body(token, false);
            default:
                return start_in_body(token, true);
        }
    }

    // The depth of the current table, the section or row that a cell implies included.
    std::size_t table_depth() const {
        const std::size_t table = find_last(GUMBO_TAG_TABLE);
        return table == NONE ? stack_.back().depth : stack_[table].depth;
    }

    // The depth at which a row or cell would open, with the section and row it implies.
    std::size_t row_or_cell_depth(GumboTag tag) const {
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

    bool start_in_body(const Token& token, bool foster) {
        const GumboTag tag = token.tag;
        if (tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_HEAD || tag == GUMBO_TAG_BODY ||
            tag == GUMBO_TAG_FRAMESET || tag == GUMBO_TAG_FRAME || has(tag, TABLE_PART)) {
            return true;
        }
        if (tag == GUMBO_TAG_NOSCRIPT && !body_started_) {
            if (!push_checked(token, Namespace::HTML, false)) {
                return false;
            }
            stack_.back().mode = Mode::NOSCRIPT;
            return true;
        }
        // Forms do not nest, but in templates.
        const bool in_template = tag == GUMBO_TAG_FORM && find_last(GUMBO_TAG_TEMPLATE) != NONE;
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
        if (has(tag, CLOSES_P) && tag != GUMBO_TAG_TABLE) {
            close_p_in_button_scope();
        }
        if (tag == GUMBO_TAG_TABLE && !quirks_) {
            close_p_in_button_scope();
        }
        if (tag == GUMBO_TAG_LI || tag == GUMBO_TAG_DD || tag == GUMBO_TAG_DT) {
            close_list_item(tag);
        } else if (is_heading(tag) && is_heading(stack_.back().tag)) {
            pop_to(stack_.size() - 1);
        } else if (tag == GUMBO_TAG_BUTTON) {
            pop_to(find_in_scope(GUMBO_TAG_BUTTON, GUMBO_TAG_BUTTON));
        } else if (tag == GUMBO_TAG_OPTION || tag == GUMBO_TAG_OPTGROUP) {
            if (stack_.back().tag == GUMBO_TAG_OPTION) {
                pop_to(stack_.size() - 1);
            }
        } else if (tag == GUMBO_TAG_RB || tag == GUMBO_TAG_RTC || tag == GUMBO_TAG_RP ||
                   tag == GUMBO_TAG_RT) {
            while (stack_.back().tag == GUMBO_TAG_RB || stack_.back().tag == GUMBO_TAG_RP ||
                   stack_.back().tag == GUMBO_TAG_RT ||
                   (stack_.back().tag == GUMBO_TAG_RTC && tag != GUMBO_TAG_RP &&
                    tag != GUMBO_TAG_RT)) {
                pop_to(stack_.size() - 1);
            }
        } else if (tag == GUMBO_TAG_A) {
            forget_open_link();
        } else if (tag == GUMBO_TAG_NOBR && find_in_scope(GUMBO_TAG_NOBR, GUMBO_TAG_NOBR) != NONE) {
            // Where the new element lands is known only after the adoption agency has run:
            // left out, it must leave the stack as it was.
            OpenElements stack = stack_;
            std::vector<FormattingEntry> formatting = formatting_;
            reconstruct(foster, false);
            end_formatting(GUMBO_TAG_NOBR);
            if (insertion_depth(foster) + pending_formatting() + 1 > max_depth_) {
                stack_ = std::move(stack);
                formatting_ = std::move(formatting);
                return false;
            }
        }
        const bool reconstructs = !has(tag, NO_RECONSTRUCT);
        if (has(tag, VOID) || has(tag, RAW_TEXT) || tag == GUMBO_TAG_PLAINTEXT ||
            (token.self_closing && (tag == GUMBO_TAG_SVG || tag == GUMBO_TAG_MATH))) {
            // Leaves: kept at any depth, so that what follows keeps its meaning.
            if (tag == GUMBO_TAG_ISINDEX && insertion_depth(foster) + 3 > max_depth_) {
                return false;  // the parser makes a form, a label and an input of it
            }
            if (reconstructs) {
                reconstruct(foster, true);
            }
            if (tag == GUMBO_TAG_PLAINTEXT) {
                push(token, Namespace::HTML, foster);
            }
            return true;
        }
        const std::size_t pending = reconstructs ? pending_formatting() : 0;
        if (tag != GUMBO_TAG_A && insertion_depth(foster) + pending + 1 > max_depth_) {
            if (tag == GUMBO_TAG_FORM && !in_template) {
                form_open_ = false;
            }
            if (!saved_stack.empty()) {
                stack_ = std::move(saved_stack);
                formatting_ = std::move(saved_formatting);
            }
            return false;
        }
        if (reconstructs) {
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

    void end(const Token& token) {
        const GumboTag tag = token.tag;
        if (in_foreign_content()) {
            // The nearest open SVG or MathML element of that name, unless an HTML one is nearer.
            for (std::size_t i = stack_.size(); i-- > 0 && stack_[i].space != Namespace::HTML;) {
                if (matches(stack_[i], tag)) {
                    pop_to(i);
                    return;
                }
            }
        }
        switch (mode()) {
            case Mode::NOSCRIPT:
                if (tag == GUMBO_TAG_NOSCRIPT || tag == GUMBO_TAG_BR) {
                    pop_to(find_last(GUMBO_TAG_NOSCRIPT));
                }
                if (tag == GUMBO_TAG_BR) {
                    end(token);
                }
                return;
            case Mode::SELECT:
            case Mode::SELECT_IN_TABLE:
                if (tag == GUMBO_TAG_OPTION || tag == GUMBO_TAG_OPTGROUP) {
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
                            (has(tag, TABLE_PART) || tag == GUMBO_TAG_TABLE) &&
                            tag != GUMBO_TAG_COL && tag != GUMBO_TAG_COLGROUP &&
                            find_in_scope(tag, tag, true) != NONE)) {
                    pop_to(find_last(GUMBO_TAG_SELECT));
                    if (tag != GUMBO_TAG_SELECT) {
                        end(token);
                    }
                } else if (tag == GUMBO_TAG_TEMPLATE) {
                    end_in_body(token);
                }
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
                    pop_to(find_in_scope(tag, tag, true));
                    return;
                }
                if (has(tag, TABLE_PART) || tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML) {
                    return;
                }
                break;
            case Mode::BODY:
            case Mode::TEMPLATE:
                break;
        }
        end_in_body(token);
    }

    void end_in_body(const Token& token) {
        const GumboTag tag = token.tag;
        if (tag == GUMBO_TAG_BODY || tag == GUMBO_TAG_HTML || tag == GUMBO_TAG_BR ||
            has(tag, TABLE_PART)) {
            return;
        }
        if (tag == GUMBO_TAG_HEAD) {
            body_started_ = true;
            return;
        }
        if (has(tag, FORMATTING)) {
            end_formatting(tag);
            return;
        }
        if (tag == GUMBO_TAG_FORM) {
            const std::size_t form = find_in_scope(GUMBO_TAG_FORM, GUMBO_TAG_FORM);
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
                remove_from_stack(form, form + 1);
            }
            return;
        }
        if (has(tag, SCOPED_END)) {
            std::size_t target = NONE;
            if (tag == GUMBO_TAG_P) {
                target = find_in_scope(GUMBO_TAG_P, GUMBO_TAG_BUTTON);
            } else if (tag == GUMBO_TAG_LI) {
                target = find_in_scope(GUMBO_TAG_LI, GUMBO_TAG_OL, false, GUMBO_TAG_UL);
            } else if (is_heading(tag)) {
                for (std::size_t i = stack_.size(); i-- > 0 && target == NONE;) {
                    if (stack_[i].space == Namespace::HTML && is_heading(stack_[i].tag)) {
                        target = i;
                    } else if (is_scope_boundary(stack_[i])) {
                        break;
                    }
                }
            } else {
                target = find_in_scope(tag, tag);
            }
            pop_to(target);
            if (target != NONE && has(tag, MARKER)) {
                clear_to_marker();
            }
            return;
        }
        // Any other end tag closes the nearest element of its name unless a special one is
        // nearer.
        if (!stack_.holds_html(tag)) {
            return;
        }
        for (std::size_t i = stack_.size(); i-- > 0;) {
            if (stack_[i].space == Namespace::HTML && matches(stack_[i], tag)) {
                pop_to(i);
                return;
            }
            if (is_special(stack_[i])) {
                return;
            }
        }
    }

    bool is_special(const OpenElement& open) const {
        return open.space == Namespace::HTML ? has(open.tag, SPECIAL) : is_scope_boundary(open);
    }

    // The adoption agency algorithm as gumbo runs it, as far as depths go: up to eight times,
    // the formatting element leaves the stack; the first special element above it (the
    // furthest block) moves, with up to three elements below it that are formatting ones,
    // under the element below the formatting element; a copy of the formatting element opens
    // in the furthest block and holds what it held.
    void end_formatting(GumboTag tag) {
        for (int round = 0; round < 8; ++round) {
            const std::size_t entry = last_formatting(tag);
            if (entry == NONE) {
                return;
            }
            const std::size_t element = open_element_of(formatting_[entry].id);
            if (element == NONE) {
                formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(entry));
                return;
            }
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
            // Up to three elements below the furthest block: formatting ones move with it,
            // others leave the stack.
            std::size_t moved_from = block;
            for (int step = 0; step < 3 && moved_from - 1 > element; ++step) {
                if (on_formatting_list(stack_[moved_from - 1])) {
                    --moved_from;
                } else {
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
            const std::size_t old_block_depth = stack_[block].depth;
            std::size_t depth = stack_[element - 1].depth;
            if (is_foster_target(stack_[element - 1])) {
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
                stack_[i].depth = stack_[i].depth - shift_base + copy.depth;
            }
            stack_.insert(block + 1, copy);
            stack_.erase(element, element + 1);
        }
    }

    static bool has_implied_end_tag(const OpenElement& open) {
        static constexpr std::array IMPLIED_END{
            GUMBO_TAG_DD, GUMBO_TAG_DT, GUMBO_TAG_LI, GUMBO_TAG_OPTGROUP, GUMBO_TAG_OPTION,
            GUMBO_TAG_P,  GUMBO_TAG_RB, GUMBO_TAG_RP, GUMBO_TAG_RT,       GUMBO_TAG_RTC};
        return open.space == Namespace::HTML &&
               std::find(IMPLIED_END.begin(), IMPLIED_END.end(), open.tag) != IMPLIED_END.end();
    }

    void forget_entry(std::uint64_t id) {
        const auto entry = std::find_if(formatting_.begin(), formatting_.end(),
                                        [id](const FormattingEntry& e) { return e.id == id; });
        if (id != 0 && id != IMPLIED && entry != formatting_.end()) {
            formatting_.erase(entry);
        }
    }

    bool on_formatting_list(const OpenElement& open) const {
        return open.formatting != 0 && open.formatting != IMPLIED &&
               std::any_of(formatting_.begin(), formatting_.end(),
                           [&open](const FormattingEntry& e) { return e.id == open.formatting; });
    }

    static bool is_foster_target(const OpenElement& open) {
        return open.space == Namespace::HTML &&
               (open.tag == GUMBO_TAG_TABLE || open.tag == GUMBO_TAG_TBODY ||
                open.tag == GUMBO_TAG_THEAD || open.tag == GUMBO_TAG_TFOOT ||
                open.tag == GUMBO_TAG_TR);
    }

    // A link start tag first ends the link that is still on the list of formatting elements.
    void forget_open_link() {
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

    // Adds the element just pushed to the list; of identical entries since the last marker,
    // the parser keeps the last three.
    void add_formatting(const Token& token) {
        std::vector<std::pair<std::string, std::string_view>> attributes;
        for (const Attribute& attribute : token.attributes) {
            std::string name = lowercase(attribute.name);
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
            formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(earliest));
        }
        const std::uint64_t id = next_id_++;
        stack_.back().formatting = id;
        formatting_.push_back({token.tag, std::move(signature), id, true});
    }

    // Entries after the last one still open, which the parser opens again before text.
    std::size_t pending_formatting() const {
        std::size_t pending = 0;
        for (std::size_t i = formatting_.size();
             i-- > 0 && !formatting_[i].is_marker() && !formatting_[i].open;) {
            ++pending;
        }
        return pending;
    }

    // Opens the pending formatting elements again, as the parser does before text and most
    // start tags. With `trim`, those that would open beyond the limit are forgotten first,
    // the latest first (links excepted), by an end tag of their name: the parser drops an
    // entry whose element is no longer open when that end tag arrives.
    void reconstruct(bool foster, bool trim) {
        std::size_t pending = pending_formatting();
        if (pending == 0) {
            return;
        }
        if (trim) {
            std::size_t links = 0;
            for (std::size_t i = formatting_.size() - pending; i < formatting_.size(); ++i) {
                links += formatting_[i].tag == GUMBO_TAG_A ? 1 : 0;
            }
            for (std::size_t i = formatting_.size();
                 i-- > formatting_.size() - pending &&
                 insertion_depth(foster) + pending - links > max_depth_;) {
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
            stack_.push_back(
                {entry.tag, Namespace::HTML, insertion_depth(foster) + 1, entry.id, mode()});
            entry.open = true;
            foster = false;
        }
    }

    // The depth of the element that a new element would go into: the current one, or in a
    // table, the table's parent.
    std::size_t insertion_depth(bool foster) const {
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

    bool push_checked(const Token& token, Namespace space, bool foster) {
        if (insertion_depth(foster) + 1 > max_depth_) {
            return false;
        }
        push(token, space, foster);
        return true;
    }

    void push(const Token& token, Namespace space, bool foster) {
        stack_.push_back({token.tag, space, insertion_depth(foster) + 1, 0,
                          mode_inside(token.tag, space, mode())});
    }

    void push_implied(GumboTag tag) {
        stack_.push_back({tag, Namespace::HTML, insertion_depth(false) + 1, IMPLIED,
                          mode_inside(tag, Namespace::HTML, mode())});
    }

    Mode mode() const { return stack_.back().mode; }

    // The insertion mode inside a new element, as the parser resets it from the stack.
    static Mode mode_inside(GumboTag tag, Namespace space, Mode outside) {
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
                return outside == Mode::BODY || outside == Mode::TEMPLATE ||
                               outside == Mode::NOSCRIPT
                           ? Mode::SELECT
                           : Mode::SELECT_IN_TABLE;
            case GUMBO_TAG_TEMPLATE:
                return Mode::TEMPLATE;
            default:
                // In a template, any other element switches to the rules of body.
                return outside == Mode::TEMPLATE ? Mode::BODY : outside;
        }
    }

    // gumbo compares tags by their number, so any end tag of a tag that it does not know
    // closes any element that it does not know.
    static bool matches(const OpenElement& open, GumboTag tag) { return open.tag == tag; }

    bool is_scope_boundary(const OpenElement& open) const {
        if (open.space == Namespace::SVG) {
            return open.tag == GUMBO_TAG_FOREIGNOBJECT || open.tag == GUMBO_TAG_DESC ||
                   open.tag == GUMBO_TAG_TITLE;
        }
        if (open.space == Namespace::MATHML) {
            return open.tag == GUMBO_TAG_MI || open.tag == GUMBO_TAG_MO ||
                   open.tag == GUMBO_TAG_MN || open.tag == GUMBO_TAG_MS ||
                   open.tag == GUMBO_TAG_MTEXT || open.tag == GUMBO_TAG_ANNOTATION_XML;
        }
        return has(open.tag, SCOPE);
    }

    // The nearest open HTML element `tag` with no scope boundary (nor `extra` or `other`)
    // nearer; in table scope only html, table and template bound the search.
    std::size_t find_in_scope(GumboTag tag, GumboTag extra, bool table_scope = false,
                              GumboTag other = GUMBO_TAG_LAST) const {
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

    std::size_t find_last(GumboTag tag) const {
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

    std::size_t last_formatting(GumboTag tag) const {
        for (std::size_t i = formatting_.size(); i-- > 0 && !formatting_[i].is_marker();) {
            if (formatting_[i].tag == tag) {
                return i;
            }
        }
        return NONE;
    }

    std::size_t open_element_of(std::uint64_t id) const {
        for (std::size_t i = stack_.size(); i-- > 0;) {
            if (stack_[i].formatting == id) {
                return i;
            }
        }
        return NONE;
    }

    void close_p_in_button_scope() { pop_to(find_in_scope(GUMBO_TAG_P, GUMBO_TAG_BUTTON)); }

    // A list item or definition closes the open one of its kind, unless a special element
    // other than address, div and p lies between.
    void close_list_item(GumboTag tag) {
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

    void close_cell_or_caption() {
        for (std::size_t i = stack_.size(); i-- > 0;) {
            const GumboTag tag = stack_[i].tag;
            if (stack_[i].space == Namespace::HTML &&
                (tag == GUMBO_TAG_TD || tag == GUMBO_TAG_TH || tag == GUMBO_TAG_CAPTION)) {
                pop_to(i);
                clear_to_marker();
                return;
            }
        }
    }

    void clear_to_table() { pop_while_above(GUMBO_TAG_TABLE, GUMBO_TAG_TABLE, GUMBO_TAG_TABLE); }

    // Pops the elements above the nearest open one of the three tags (or template).
    void pop_while_above(GumboTag a, GumboTag b, GumboTag c) {
        for (std::size_t i = stack_.size(); i-- > 0;) {
            const GumboTag tag = stack_[i].tag;
            if (stack_[i].space == Namespace::HTML &&
                (tag == a || tag == b || tag == c || tag == GUMBO_TAG_TEMPLATE)) {
                pop_to(i + 1);
                return;
            }
        }
    }

    void clear_to_marker() {
        while (!formatting_.empty()) {
            const bool marker = formatting_.back().is_marker();
            formatting_.pop_back();
            if (marker) {
                return;
            }
        }
    }

    // Pops the element at `index` and every element above it; nothing when `index` is NONE.
    void pop_to(std::size_t index) {
        if (index > 0 && index < stack_.size()) {
            remove_from_stack(index, stack_.size());
        }
    }

    void remove_from_stack(std::size_t first, std::size_t last) {
        for (std::size_t i = first; i < last; ++i) {
            mark_closed(stack_[i]);
        }
        stack_.erase(first, last);
    }

    void mark_closed(const OpenElement& open) {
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
    bool form_open_ = false;
    bool went_deeper_ = false;
    bool foreign_select_left_out_ = false;
    std::array<std::size_t, GUMBO_TAG_LAST + 1> dropped_{};
};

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

struct LimitedNesting {
    std::optional<std::string> page;
    bool went_deeper;
};

LimitedNesting limit(std::string_view html, std::size_t max_depth) {
    NestingLimiter limiter(max_depth);
    LimitedPage output(html);
    Token token;
    std::size_t pos = 0;
    std::size_t text_start = 0;  // start of the text not yet handed to the limiter
    const auto flush_text = [&](std::size_t end) {
        if (end > text_start) {
            std::string inserted;
            limiter.text(html.substr(text_start, end - text_start), inserted);
            output.insert(inserted);
            output.copy(text_start, end);
        }
    };
    const auto copy = [&](std::size_t from, std::size_t to) {
        output.copy(from, to);
        pos = to;
        text_start = to;
    };
    while (pos < html.size()) {
        const std::size_t open = html.find('<', pos);
        if (open == std::string_view::npos || open + 1 >= html.size()) {
            break;
        }
        const char next = html[open + 1];
        const bool tag_start = is_ascii_letter(next) || (next == '/' && open + 2 < html.size() &&
                                                         is_ascii_letter(html[open + 2]));
        if (!tag_start && next != '!' && next != '?' && next != '/') {
            pos = open + 1;  // a '<' that starts nothing is text
            continue;
        }
        flush_text(open);
        if (!tag_start) {
            std::size_t close;
            if (html.compare(open, 4, "<!--") == 0) {
                close = comment_end(html, open);
            } else if (limiter.in_foreign_content() && html.compare(open, 9, "<![CDATA[") == 0) {
                const std::size_t end = html.find("]]>", open + 9);
                close = end == std::string_view::npos ? html.size() : end + 3;
                if (limiter.cdata_aborts_parser() && end != open + 9) {
                    // An empty comment after the section makes gumbo take its text first.
                    copy(open, close);
                    output.insert("<!---->");
                    continue;
                }
            } else {
                // A doctype, a bogus comment, or "</>", which the tokenizer drops.
                const std::size_t end = html.find('>', open);
                close = end == std::string_view::npos ? html.size() : end + 1;
                if (close - open >= 9 && equals_ignoring_case(html.substr(open, 9), "<!doctype")) {
                    limiter.doctype(html.substr(open, close - open));
                }
            }
            copy(open, close);
            continue;
        }
        const std::size_t close = read_tag(html, open, token);
        if (close == std::string_view::npos) {
            copy(open, html.size());
            break;
        }
        if (token.end) {
            if (limiter.end_tag(token)) {
                output.copy(open, close);
            }
            pos = text_start = close;
            continue;
        }
        std::string inserted;
        const auto [keep, content] = limiter.start_tag(token, inserted);
        output.insert(inserted);
        if (keep) {
            output.copy(open, close);
        }
        pos = text_start = close;
        if (content == Content::PLAINTEXT) {
            copy(close, html.size());
            break;
        }
        if (content != Content::MARKUP) {
            // The text, then the end tag that closes the element, which the tree builder
            // takes as the end of that element whatever else is open.
            copy(close, content == Content::SCRIPT
                            ? script_end(html, close)
                            : raw_text_end(html, close, lowercase(token.name)));
            if (pos < html.size()) {
                const std::size_t end_tag_close = read_tag(html, pos, token);
                copy(pos, end_tag_close == std::string_view::npos ? html.size() : end_tag_close);
            }
        }
    }
    flush_text(html.size());
    return {std::move(output).finish(), limiter.went_deeper()};
}

}  // namespace

std::optional<std::string> limit_nesting(std::string_view html, std::size_t max_depth) {
    return limit(html, max_depth).page;
}

std::optional<std::string> limit_nesting(std::string_view html, std::size_t max_depth,
                                         std::size_t flattened_depth) {
    LimitedNesting limited = limit(html, max_depth);
    if (limited.went_deeper && flattened_depth < max_depth) {
        return limit(html, flattened_depth).page;
    }
    return std::move(limited.page);
}

}  // namespace quorvane
