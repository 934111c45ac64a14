/*
 * Walks a page from one '<' to the next and hands its text and tags to a NestingLimiter, which
 * answers whether a tag may stay and what must be written before it. LimitedPage collects the
 * outcome as copied, left-out and inserted pieces. Tokens have to reach the limiter in page order,
 * because it models the state of the parser, and pending text is handed over before the markup
 * that follows it. Comments and raw text are copied without taking part in the count of levels.
 */
#include "services/html/nesting_limit.h"

#include <optional>
#include <string>
#include <utility>

#include "services/html/limited_page.h"
#include "services/html/markup_reader.h"
#include "services/html/nesting_limiter.h"

namespace quorvane {

namespace {

using nesting::comment_end;
using nesting::Content;
using nesting::equals_ignoring_case;
using nesting::is_ascii_letter;
using nesting::LimitedPage;
using nesting::lowercase;
using nesting::NestingLimiter;
using nesting::raw_text_end;
using nesting::read_tag;
using nesting::script_end;
using nesting::Token;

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
    // Text goes to the limiter in one piece, up to the markup that ends it, and the end tags that
    // the limiter asks for go in front of it. An empty range is skipped, so two adjacent tags
    // cause no call.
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
        // A '<' as the last character starts nothing: the loop ends and the flush_text after it
        // takes the rest, from text_start on.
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
        // A tag that is still unfinished where the page ends is copied as it stands and not shown
        // to the limiter. As copy also moves text_start, the last flush_text then finds nothing to
        // hand over.
        if (close == std::string_view::npos) {
            copy(open, html.size());
            break;
        }
        if (token.end) {
            if (limiter.end_tag(token)) {
                output.copy(open, close);
            } else {
                output.leave_out(close);
            }
            pos = text_start = close;
            continue;
        }
        std::string inserted;
        const auto [keep, content] = limiter.start_tag(token, inserted);
        output.insert(inserted);
        if (keep) {
            output.copy(open, close);
        } else {
            output.leave_out(close);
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
                // This end tag is not reported to the limiter, which keeps no stack entry for a
                // raw text element.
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
    // The second pass starts again from the original page, not from the first result. With depths
    // 512 and 128, a page that reaches 300 levels keeps them, while one that reaches 600 is
    // limited to 128.
    if (limited.went_deeper && flattened_depth < max_depth) {
        return limit(html, flattened_depth).page;
    }
    return std::move(limited.page);
}

}  // namespace quorvane
