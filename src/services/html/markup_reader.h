#pragma once

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The markup of a page read as the HTML5 tokenizer reads it, as far as the nesting pre-scan
// needs it: tags and their attributes, comments, the ends of raw text and scripts, doctypes.
namespace quorvane::nesting {

inline bool is_ascii_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool is_tag_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

inline char ascii_lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() &&
           std::equal(text.begin(), text.end(), lower.begin(),
                      [](char a, char b) { return ascii_lower(a) == b; });
}

inline bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ascii_lower(x) == ascii_lower(y);
           });
}

inline std::string lowercase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), ascii_lower);
    return lower;
}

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
    std::string_view source;  // the whole tag, from '<' to '>'
    bool self_closing = false;
    std::vector<Attribute> attributes;
};

// The tag that opens at `open` ('<', then a letter or "/" and a letter), read through the
// tokenizer's tag and attribute states; the position after its '>', or npos when the text ends
// first (the tokenizer then drops the tag).
std::size_t read_tag(std::string_view html, std::size_t open, Token& token);

// gumbo matches an SVG or MathML end tag with an open element by their names as written,
// ignoring case, rather than by tag: the start tag's name up to white space (a vertical tab
// included) or '/', and everything of the end tag between "</" and ">", attributes and all.
std::string_view name_compared(const Token& token);

// The position of the end tag that closes a raw text or RCDATA element opened before `pos`.
std::size_t raw_text_end(std::string_view html, std::size_t pos, std::string_view name);

// The same for a script, whose "<!--" starts an escaped part in which "<script" starts a part
// where "</script>" does not end the script.
std::size_t script_end(std::string_view html, std::size_t pos);

// The position after a comment that starts at `open` with "<!--": it ends at "-->" or "--!>",
// and "<!-->" and "<!--->" are whole comments.
std::size_t comment_end(std::string_view html, std::size_t open);

// Whether a doctype puts the parser in quirks mode, where a table does not close a paragraph.
bool is_quirks_doctype(std::string_view doctype);

}  // namespace quorvane::nesting
