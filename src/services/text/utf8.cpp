/*
 * Turns UTF-8 bytes into code points and back. The decoder takes the number of trail bytes and the
 * first payload bits from the lead byte, then adds six bits per trail byte, giving U+FFFD as soon
 * as a byte does not fit. The encoder picks one to four bytes by the size of the code point.
 */
#include "services/text/utf8.h"

namespace quorvane {

char32_t decode_utf8_sequence(std::string_view text, std::size_t& pos) {
    // Moving past the lead before any check guarantees progress, so loops over bad bytes end.
    const auto lead = static_cast<unsigned char>(text[pos++]);
    // Well-formed sequences as tabled in the Unicode standard (section 3.9): the first trail
    // byte of some leads has a narrower range, which rules out overlong forms, surrogates
    // and code points above U+10FFFF.
    int trail_count = 0;
    char32_t value = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail_count = 1;
        value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail_count = 2;
        value = lead & 0x0Fu;
        // After E0 a trail below A0 would encode a value under U+0800, which fits in two bytes.
        // After ED a trail above 9F would reach the surrogates from U+D800.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail_count = 3;
        value = lead & 0x07u;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return REPLACEMENT_CHARACTER;
    }
    for (int i = 0; i < trail_count; ++i) {
        if (pos == text.size()) {
            return REPLACEMENT_CHARACTER;
        }
        const auto trail = static_cast<unsigned char>(text[pos]);
        // The byte that does not fit is not consumed: E2 82 41 gives one U+FFFD, and the next call
        // reads 41 as "A".
        if (trail < low || trail > high) {
            return REPLACEMENT_CHARACTER;
        }
        // For E2 82 AC the value goes from 2 to 0x82 to 0x20AC, the euro sign.
        value = (value << 6) | (trail & 0x3Fu);
        ++pos;
        low = 0x80;
        high = 0xBF;
    }
    return value;
}

void append_utf8(std::string& out, char32_t code_point) {
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (code_point < 0x80) {
        out += byte(code_point);
    } else if (code_point < 0x800) {
        out += byte(0xC0 | (code_point >> 6));
        out += byte(0x80 | (code_point & 0x3F));
    } else if (code_point < 0x10000) {
        // U+20AC is split into 2, 2 and 0x2C, written as E2 82 AC.
        out += byte(0xE0 | (code_point >> 12));
        out += byte(0x80 | ((code_point >> 6) & 0x3F));
        out += byte(0x80 | (code_point & 0x3F));
    } else {
        out += byte(0xF0 | (code_point >> 18));
        out += byte(0x80 | ((code_point >> 12) & 0x3F));
        out += byte(0x80 | ((code_point >> 6) & 0x3F));
        out += byte(0x80 | (code_point & 0x3F));
    }
}

}  // namespace quorvane
