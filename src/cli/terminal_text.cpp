/*
 * Decodes the text one code point at a time and encodes each again, or the placeholder in its
 * stead.
 */
#include "cli/terminal_text.h"

#include "services/text/utf8.h"

namespace quorvane::cli {

namespace {

bool acts_on_terminal(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string terminal_safe(std::string_view text) {
    std::string safe;
    safe.reserve(text.size());
    // decode_utf8 moves pos past what it read, which is why the loop has no step of its own.
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = decode_utf8(text, pos);
        if (acts_on_terminal(c)) {
            safe += TERMINAL_PLACEHOLDER;
        } else {
            append_utf8(safe, c);
        }
    }
    return safe;
}

}  // namespace quorvane::cli
