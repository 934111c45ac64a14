#include "services/text/icu_text.h"

#include <unicode/parseerr.h>

#include <cstdio>
#include <cstdlib>

#include "services/text/utf8.h"

namespace quorvane {

icu::UnicodeString to_icu(std::string_view utf8) {
    icu::UnicodeString result;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        result.append(static_cast<UChar32>(decode_utf8(utf8, pos)));
    }
    return result;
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
