#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// Nesting depth that no real page reaches; deeper markup is flattened before parsing.
inline constexpr std::size_t MAX_NESTING_DEPTH = 512;

// Depth to which a page that goes deeper than MAX_NESTING_DEPTH is flattened. For every
// character of text inside a formatting element (a link, say), gumbo looks for that element
// in its stack of open elements from the bottom, so text at 512 levels parses about twice as
// slowly as at 128. The deepest saved real page has 33 levels.
inline constexpr std::size_t FLATTENED_DEPTH = 128;

// Levels by which the tree that the parser builds from the result of limit_nesting may exceed
// `max_depth` (html, head and body not counted): a link, which is kept at any depth so that no
// listing is lost; one leaf below it (a void, raw text or empty element); and two levels where
// the model of the tree builder is simpler than gumbo (the copies of formatting elements that
// the adoption agency makes, SVG and MathML integration points).
inline constexpr std::size_t NESTING_MARGIN = 4;

// The HTML with the start tags (and their matching end tags) left out wherever they would open
// an element deeper than `max_depth` (html, head and body not counted), as a light model of the
// HTML5 tokenizer and tree builder estimates the depth. Where the parser would reopen formatting
// elements deeper than that, an end tag is written before the text that makes the parser forget the
// deepest ones instead. A page whose tree is within `max_depth` comes through byte for byte, unless
// the adoption agency lifted part of it there after building it deeper, or it holds a CDATA
// section that would make gumbo abort (see cdata_aborts_parser), which is mended. gumbo's
// tree construction costs time proportional to the depth for every tag, and freeing its tree
// recurses, so unbounded nesting would hang or crash the parse. Nullopt when the page comes
// through unchanged, so that no copy of it is made.
std::optional<std::string> limit_nesting(std::string_view html, std::size_t max_depth);

// limit_nesting(html, max_depth) for a page that goes no deeper than `max_depth`; a page that
// would go deeper is limited to `flattened_depth` instead.
std::optional<std::string> limit_nesting(std::string_view html, std::size_t max_depth,
                                         std::size_t flattened_depth);

}  // namespace quorvane
