/*
 * Scans HTML by plain index arithmetic over a string view, with no state kept between calls, so a
 * caller passes each returned position on to the next scan. Tags are split into a token whose
 * name, source and attributes are views into the page, which must therefore outlive the token. An
 * unfinished tag is reported as npos, whereas raw text, scripts and comments without an end run to
 * the size of the page. Tag names are compared without regard to ASCII case, the reference name
 * being given in lower case.
 */
#include "services/html/markup_reader.h"

#include <gumbo.h>

#include <algorithm>
#include <string>

namespace quorvane::nesting {

namespace {

// Whether "</name" at `pos` is followed by what ends a tag name.
bool is_end_tag_of(std::string_view html, std::size_t pos, std::string_view name) {
    const std::size_t after = pos + 2 + name.size();
    // The first comparison rejects any other text before the length test, which in turn keeps
    // html[after] in range; a name cut off by the end of the page also counts.
    return html.compare(pos, 2, "</") == 0 && after <= html.size() &&
           equals_ignoring_case(html.substr(pos + 2, name.size()), name) &&
           (after == html.size() || is_tag_space(html[after]) || html[after] == '/' ||
            html[after] == '>');
}

}  // namespace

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
    // The source is set only when '>' is found, so after npos the token is incomplete and may
    // still hold the source of an earlier tag.
    const auto ends_at = [&](std::size_t end) {
        token.source = html.substr(open, end - open);
        return end;
    };
    const auto skip_spaces = [&] {
        while (pos < html.size() && is_tag_space(html[pos])) {
            ++pos;
        }
    };
    // Each pass returns or consumes at least one character, so the loop ends even on malformed
    // markup.
    while (true) {
        skip_spaces();
        if (pos >= html.size()) {
            return std::string_view::npos;
        }
        if (html[pos] == '>') {
            return ends_at(pos + 1);
        }
        if (html[pos] == '/') {
            ++pos;
            // Only a slash directly before '>' closes the tag itself: "<br/>" sets the flag, "<br/
            // >" does not.
            if (pos < html.size() && html[pos] == '>') {
                token.self_closing = true;
                return ends_at(pos + 1);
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
                // A '>' between quotes belongs to the value, so the search goes straight to the
                // matching quote.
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

std::string_view name_compared(const Token& token) {
    if (token.end) {
        // Drops "</" and ">", three characters in all: "</g x>" gives "g x". The token must come
        // from a completed read_tag.
        return token.source.substr(2, token.source.size() - 3);
    }
    const std::string_view inside = token.source.substr(1, token.source.size() - 2);
    return inside.substr(0, std::min(inside.find_first_of(" \t\n\v\f\r/"), inside.size()));
}

std::size_t raw_text_end(std::string_view html, std::size_t pos, std::string_view name) {
    while ((pos = html.find("</", pos)) != std::string_view::npos) {
        if (is_end_tag_of(html, pos, name)) {
            return pos;
        }
        pos += 2;
    }
    return html.size();
}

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
                // The dashes of the opening count towards the closing, so "<!-->" leads straight
                // back to DATA.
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
            // This end tag closes only the inner script. In "<!--<script></script></script>" read
            // from 0, the one at 12 returns to ESCAPED and the one at 21 is the result.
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
        // Advances by one, not two, because dashes may overlap: in "--->" the pair that ends the
        // comment starts at the second dash.
        ++pos;
    }
    return html.size();
}

bool is_quirks_doctype(std::string_view doctype) {
    const std::string lower = lowercase(doctype);
    // The text must hold at least these nine characters, since compare throws when its start lies
    // past the end.
    std::size_t pos = 9;  // after "<!doctype"
    while (pos < lower.size() && is_tag_space(lower[pos])) {
        ++pos;
    }
    if (lower.compare(pos, 4, "html") != 0) {
        return true;
    }
    // Four quotes of one kind mean two quoted strings, a public identifier followed by a system
    // one.
    const bool has_system_id = lower.find("system") != std::string::npos ||
                               std::count(lower.begin(), lower.end(), '"') >= 4 ||
                               std::count(lower.begin(), lower.end(), '\'') >= 4;
    const bool legacy_public_id =
        lower.find("transitional") != std::string::npos ||
        lower.find("frameset") != std::string::npos || lower.find("html 3") != std::string::npos ||
        lower.find("html 2") != std::string::npos || lower.find("html 4.0//") != std::string::npos;
    // A public HTML 4.01 Transitional doctype with one quoted string gives true; adding a second
    // quoted string in the same quotes makes it false.
    return lower.find("public") != std::string::npos && legacy_public_id && !has_system_id;
}

}  // namespace quorvane::nesting
