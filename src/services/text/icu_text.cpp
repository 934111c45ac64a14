#include "services/text/icu_text.h"

#include <unicode/parseerr.h>

#include <cstdio>
#include <cstdlib>
#include <limits>

namespace quorvane {

icu::UnicodeString to_icu(std::string_view utf8) {
    // ICU replaces each ill-formed sequence by U+FFFD the same way as decode_utf8. Its
    // strings hold at most 2^31 - 1 units, so a longer text is read up to the last whole
    // character that fits.
    constexpr std::size_t max_length = std::numeric_limits<std::int32_t>::max();
    if (utf8.size() > max_length) {
        std::size_t cut = max_length;
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        utf8 = utf8.substr(0, cut);
    }
    return icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
}

std::string to_utf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::unique_ptr<const icu::RegexPattern> compile_case_insensitive(std::string_view pattern) {
    UParseError parse_error{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<const icu::RegexPattern> compiled(
        icu::RegexPattern::compile(to_icu(pattern), UREGEX_CASE_INSENSITIVE, parse_error, status));
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "quorvane: pattern %.*s does not compile (%s at offset %d)\n",
                     static_cast<int>(pattern.size()), pattern.data(), u_errorName(status),
                     parse_error.offset);
        std::abort();
    }
    return compiled;
}

}  // namespace quorvane
