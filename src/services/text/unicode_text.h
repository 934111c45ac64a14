#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Unicode helpers over UTF-8 std::string. Lengths and cuts count code points; every function
// accepts any bytes and treats invalid UTF-8 as U+FFFD.
namespace quorvane {

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);
// to_valid_utf8 of the bytes, which keep their own buffer when they are valid UTF-8 already.
std::string ensure_valid_utf8(std::string bytes);

bool is_valid_utf8(std::string_view bytes);

// Full Unicode case mappings with the root locale (one character may become several).
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

bool is_unicode_space(char32_t c);

// Whether the text holds the lower-case ASCII word, each letter in either case; no other
// character counts for a letter.
bool contains_ascii_without_case(std::string_view text, std::string_view lower_word);

// The text without Unicode white space at both ends.
std::string_view trim(std::string_view text);

// Every run of Unicode white space replaced by one U+0020.
std::string collapse_whitespace(std::string_view text);
// Appends collapse_whitespace(text).
void append_collapsed_whitespace(std::string& out, std::string_view text);

std::size_t code_point_length(std::string_view text);

// The first `count` code points of the text (the whole text if it is shorter).
std::string_view first_code_points(std::string_view text, std::size_t count);

}  // namespace quorvane
