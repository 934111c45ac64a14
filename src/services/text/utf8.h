#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Byte-level UTF-8 reading and writing shared by the text helpers.
namespace quorvane {

inline constexpr char32_t REPLACEMENT_CHARACTER = U'\uFFFD';

// A byte of the form 10xxxxxx, which continues a sequence; every other byte starts one.
inline bool is_trail_byte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

// decode_utf8 of a code point that does not start with an ASCII byte.
char32_t decode_utf8_sequence(std::string_view text, std::size_t& pos);

// Decodes the code point at `pos` and moves `pos` past it. An ill-formed sequence yields
// U+FFFD and `pos` moves past its maximal well-formed prefix (at least one byte), the
// replacement practice that Unicode recommends and ICU follows. Requires pos < text.size().
inline char32_t decode_utf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    return decode_utf8_sequence(text, pos);
}

void append_utf8(std::string& out, char32_t code_point);

}  // namespace quorvane
