#include "services/text/icu_text.h"

#include <unicode/parseerr.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unordered_map>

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

namespace {

// The word characters of the patterns, and the same set closed over case as ICU closes it when
// it matches without case: the one character outside it whose case folding is a letter is the
// combining ypogegrammeni, which folds to iota. Written closed and matched with case, the set
// is not closed over case again when each pattern is compiled, which costs milliseconds.
constexpr std::string_view WORD_CHARACTER = R"([\p{L}\p{Nd}_])";
constexpr std::string_view WORD_CHARACTER_CLOSED = R"((?-i:[\p{L}\p{Nd}_\u0345]))";

std::string with_word_character_closed(std::string_view pattern) {
    std::string result;
    std::size_t from = 0;
    for (std::size_t at = pattern.find(WORD_CHARACTER); at != std::string_view::npos;
         at = pattern.find(WORD_CHARACTER, from)) {
        result.append(pattern.substr(from, at - from)).append(WORD_CHARACTER_CLOSED);
        from = at + WORD_CHARACTER.size();
    }
    return result.append(pattern.substr(from));
}

}  // namespace

std::unique_ptr<const icu::RegexPattern> compile_case_insensitive(std::string_view pattern) {
    UParseError parse_error{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<const icu::RegexPattern> compiled(icu::RegexPattern::compile(
        to_icu(with_word_character_closed(pattern)), UREGEX_CASE_INSENSITIVE, parse_error, status));
    if (U_FAILURE(status)) {
        std::fprintf(stderr, "quorvane: pattern %.*s does not compile (%s at offset %d)\n",
                     static_cast<int>(pattern.size()), pattern.data(), u_errorName(status),
                     parse_error.offset);
        std::abort();
    }
    return compiled;
}

icu::RegexMatcher& thread_matcher(const icu::RegexPattern& pattern,
                                  const icu::UnicodeString& text) {
    // The patterns live as long as the process, so their addresses key the matchers.
    thread_local std::unordered_map<const icu::RegexPattern*, std::unique_ptr<icu::RegexMatcher>>
        matchers;
    std::unique_ptr<icu::RegexMatcher>& matcher = matchers[&pattern];
    if (!matcher) {
        UErrorCode status = U_ZERO_ERROR;
        matcher.reset(pattern.matcher(status));
        if (U_FAILURE(status)) {
            std::fprintf(stderr, "quorvane: no matcher (%s)\n", u_errorName(status));
            std::abort();
        }
    }
    matcher->reset(text);
    return *matcher;
}

}  // namespace quorvane
