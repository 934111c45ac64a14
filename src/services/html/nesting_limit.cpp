#include "services/html/nesting_limit.h"

#include <gumbo.h>

#include <algorithm>
#include <array>
#include <vector>

namespace quorvane {

namespace {

// Elements that never hold children (void elements), whose end tag the parser implies, that
// occur once per document, or whose contents are raw text: they do not deepen the estimate.
// Links never nest in links, so they are kept at any depth.
constexpr std::array UNCOUNTED_TAGS{
    GUMBO_TAG_A,        GUMBO_TAG_AREA,     GUMBO_TAG_BASE,     GUMBO_TAG_BR,
    GUMBO_TAG_COL,      GUMBO_TAG_EMBED,    GUMBO_TAG_HR,       GUMBO_TAG_IMG,
    GUMBO_TAG_IMAGE,    GUMBO_TAG_INPUT,    GUMBO_TAG_LINK,     GUMBO_TAG_META,
    GUMBO_TAG_PARAM,    GUMBO_TAG_SOURCE,   GUMBO_TAG_TRACK,    GUMBO_TAG_WBR,
    GUMBO_TAG_KEYGEN,   GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,  GUMBO_TAG_FRAME,
    GUMBO_TAG_MENUITEM, GUMBO_TAG_P,        GUMBO_TAG_LI,       GUMBO_TAG_DT,
    GUMBO_TAG_DD,       GUMBO_TAG_OPTION,   GUMBO_TAG_OPTGROUP, GUMBO_TAG_TR,
    GUMBO_TAG_TD,       GUMBO_TAG_TH,       GUMBO_TAG_TBODY,    GUMBO_TAG_THEAD,
    GUMBO_TAG_TFOOT,    GUMBO_TAG_COLGROUP, GUMBO_TAG_CAPTION,  GUMBO_TAG_RB,
    GUMBO_TAG_RT,       GUMBO_TAG_RP,       GUMBO_TAG_RTC,      GUMBO_TAG_HTML,
    GUMBO_TAG_HEAD,     GUMBO_TAG_BODY,     GUMBO_TAG_SCRIPT,   GUMBO_TAG_STYLE,
    GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE,    GUMBO_TAG_XMP,      GUMBO_TAG_IFRAME,
    GUMBO_TAG_NOEMBED,  GUMBO_TAG_NOFRAMES, GUMBO_TAG_NOSCRIPT, GUMBO_TAG_PLAINTEXT,
};

// Elements whose contents the tokenizer reads as text up to their own end tag.
constexpr std::array RAW_TEXT_TAGS{
    GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE,   GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE,    GUMBO_TAG_XMP,
    GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES, GUMBO_TAG_NOSCRIPT,
};

// The formatting elements that the parser reopens after they were closed implicitly (links
// excepted, see above).
constexpr std::array FORMATTING_TAGS{
    GUMBO_TAG_B,      GUMBO_TAG_BIG,  GUMBO_TAG_CODE, GUMBO_TAG_EM,    GUMBO_TAG_FONT,
    GUMBO_TAG_I,      GUMBO_TAG_NOBR, GUMBO_TAG_S,    GUMBO_TAG_SMALL, GUMBO_TAG_STRIKE,
    GUMBO_TAG_STRONG, GUMBO_TAG_TT,   GUMBO_TAG_U,
};

template <std::size_t N>
bool contains(const std::array<GumboTag, N>& tags, GumboTag tag) {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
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

// The position just after the '>' that closes the tag whose name ends at `pos`, quoted
// attribute values skipped; the size of the text when the tag is never closed.
std::size_t tag_end(std::string_view html, std::size_t pos) {
    while (pos < html.size()) {
        const char c = html[pos];
        if (c == '>') {
            return pos + 1;
        }
        ++pos;
        if (c == '=') {
            while (pos < html.size() && is_tag_space(html[pos])) {
                ++pos;
            }
            if (pos < html.size() && (html[pos] == '"' || html[pos] == '\'')) {
                const std::size_t closing = html.find(html[pos], pos + 1);
                pos = closing == std::string_view::npos ? html.size() : closing + 1;
            }
        }
    }
    return html.size();
}

// The position of the "</name" that ends a raw text element opened before `pos`.
std::size_t raw_text_end(std::string_view html, std::size_t pos, std::string_view name) {
    while (true) {
        pos = html.find("</", pos);
        if (pos == std::string_view::npos) {
            return html.size();
        }
        const std::string_view candidate = html.substr(pos + 2, name.size());
        if (candidate.size() == name.size() &&
            std::equal(candidate.begin(), candidate.end(), name.begin(),
                       [](char a, char b) { return ascii_lower(a) == b; })) {
            return pos;
        }
        pos += 2;
    }
}

bool is_foreign_root(GumboTag tag) {
    return tag == GUMBO_TAG_SVG || tag == GUMBO_TAG_MATH;
}

class NestingLimiter {
  public:
    explicit NestingLimiter(std::size_t max_depth) : max_depth_(max_depth) {}

    // Whether the start tag stays; records the element it opens.
    bool keep_start_tag(GumboTag tag, bool self_closing) {
        if (contains(UNCOUNTED_TAGS, tag)) {
            return true;
        }
        // The HTML parser ignores the slash of a self-closing tag outside SVG and MathML.
        if (self_closing && (foreign_depth_ > 0 || is_foreign_root(tag))) {
            return true;
        }
        if (estimated_depth() >= max_depth_) {
            ++dropped_[tag];
            return false;
        }
        open_.push_back(tag);
        foreign_depth_ += is_foreign_root(tag) ? 1 : 0;
        if (contains(FORMATTING_TAGS, tag)) {
            ++formatting_on_stack_;
            ++unclosed_formatting_[tag];
            ++unclosed_formatting_total_;
        }
        return true;
    }

    // Whether the end tag stays; an end tag closes the nearest open element of its name and
    // every element opened after it.
    bool keep_end_tag(GumboTag tag) {
        if (contains(UNCOUNTED_TAGS, tag)) {
            return true;
        }
        if (dropped_[tag] > 0) {
            --dropped_[tag];
            return false;
        }
        if (unclosed_formatting_[tag] > 0) {
            --unclosed_formatting_[tag];
            --unclosed_formatting_total_;
        }
        const auto nearest = std::find(open_.rbegin(), open_.rend(), tag);
        if (nearest != open_.rend()) {
            const auto first_closed = nearest.base() - 1;
            for (auto closed = first_closed; closed != open_.end(); ++closed) {
                foreign_depth_ -= is_foreign_root(*closed) ? 1 : 0;
                formatting_on_stack_ -= contains(FORMATTING_TAGS, *closed) ? 1 : 0;
            }
            open_.erase(first_closed, open_.end());
        }
        return true;
    }

  private:
    // A formatting element closed by another element's end tag stays on the parser's list of
    // active formatting elements and is opened again before the next text, so it counts until
    // its own end tag.
    std::size_t estimated_depth() const {
        return open_.size() - formatting_on_stack_ + unclosed_formatting_total_;
    }

    std::size_t max_depth_;
    std::vector<GumboTag> open_;
    std::size_t foreign_depth_ = 0;
    std::size_t formatting_on_stack_ = 0;
    std::size_t unclosed_formatting_total_ = 0;
    std::array<std::size_t, GUMBO_TAG_LAST + 1> unclosed_formatting_{};
    std::array<std::size_t, GUMBO_TAG_LAST + 1> dropped_{};
};

}  // namespace

std::string limit_nesting(std::string_view html, std::size_t max_depth) {
    NestingLimiter limiter(max_depth);
    std::string output;
    output.reserve(html.size());
    std::size_t pos = 0;
    while (pos < html.size()) {
        const std::size_t open = html.find('<', pos);
        if (open == std::string_view::npos) {
            break;
        }
        output.append(html.substr(pos, open - pos));
        const std::string_view rest = html.substr(open);
        if (rest.starts_with("<!--")) {
            const std::size_t close = html.find("-->", open + 2);
            pos = close == std::string_view::npos ? html.size() : close + 3;
            output.append(html.substr(open, pos - open));
            continue;
        }
        const bool end_tag = rest.starts_with("</");
        const std::size_t name_start = open + (end_tag ? 2 : 1);
        if (name_start >= html.size() || !is_ascii_letter(html[name_start])) {
            // A declaration, a processing instruction or a lone '<': nothing that nests.
            const std::size_t close =
                (rest.starts_with("<!") || rest.starts_with("<?")) ? html.find('>', open) : open;
            pos = close == std::string_view::npos ? html.size() : close + 1;
            output.append(html.substr(open, pos - open));
            continue;
        }
        std::size_t name_end = name_start;
        while (name_end < html.size() && !is_tag_space(html[name_end]) && html[name_end] != '/' &&
               html[name_end] != '>') {
            ++name_end;
        }
        const std::string_view name = html.substr(name_start, name_end - name_start);
        const GumboTag tag = gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size()));
        pos = tag_end(html, name_end);
        const std::string_view tag_text = html.substr(open, pos - open);
        const bool self_closing = tag_text.ends_with("/>");
        const bool keep =
            end_tag ? limiter.keep_end_tag(tag) : limiter.keep_start_tag(tag, self_closing);
        if (keep) {
            output.append(tag_text);
        }
        if (!end_tag && tag == GUMBO_TAG_PLAINTEXT) {
            break;
        }
        if (!end_tag && contains(RAW_TEXT_TAGS, tag)) {
            std::string lower_name(name);
            std::transform(lower_name.begin(), lower_name.end(), lower_name.begin(), ascii_lower);
            const std::size_t raw_end = raw_text_end(html, pos, lower_name);
            output.append(html.substr(pos, raw_end - pos));
            pos = raw_end;
        }
    }
    if (pos < html.size()) {
        output.append(html.substr(pos));
    }
    return output;
}

}  // namespace quorvane
