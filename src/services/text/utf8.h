#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Byte-level UTF-8 reading and writing shared by the text helpers.
namespace quorvane {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// Decodes the code point at `pos` and moves `pos` past it. An ill-formed sequence yields
// U+FFFD and `pos` moves past its maximal well-formed prefix (at least one byte), the
// replacement practice that Unicode recommends and ICU follows. Requires pos < text.size().
char32_t decode_utf8(std::string_view text, std::size_t& pos);

void append_utf8(std::string& out, char32_t code_point);

}  // namespace quorvane
