#pragma once

#include <cstddef>
#include <string>

// Results pages generated for the benchmarks: the ordinary shapes that platforms write and the
// unusual ones that once made the harvesting lose listings or run for minutes.
namespace quorvane::bench {

// One card per ad, as the platforms write them: a picture link, a title link, a description
// and a price, about 240 bytes each.
std::string card_page(int ads);

// Cards up to about `bytes`.
std::string card_page_of_size(std::size_t bytes);

// Every link directly in body and no price anywhere, so every walk climbs to the document.
std::string flat_page_without_prices(int links);

// Links directly in body and one price at the end: every link's block is the whole page.
std::string flat_page_with_one_price(int links);

// The same written only with the letters and digits of the alias keys, white space and
// punctuation, so no ASCII character of the shared block can serve to cut it.
std::string uncuttable_page_with_one_price(int links);

// Each of the following is about `bytes` long.

// Table rows whose cells open a <b> or <font> that they never close.
std::string unclosed_formatting_page(std::size_t bytes);

// Nested divs inside <svg><title>, which is raw text only outside foreign content.
std::string foreign_content_nesting_page(std::size_t bytes);

// Links in 400 nested levels around a large text, one price at the bottom.
std::string deep_text_page(std::size_t bytes);

// Forty ads whose links share one block of the whole page's text.
std::string shared_block_page(std::size_t bytes);

// Text that no ASCII character can cut (Cyrillic and the letters and digits of the alias keys)
// with navigation links, then three real ads in the same block (search terms "yaesu").
std::string text_before_ads_page(std::size_t bytes);

}  // namespace quorvane::bench
