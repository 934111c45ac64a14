#include "services/text/price.h"

#include <unicode/uchar.h>

#include <limits>
#include <memory>
#include <string>

#include "services/text/icu_text.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

// One alternative with the number before the currency (group 1), one with it after (group 2).
// A number is either groups of three digits after one to three digits, separated by one
// white-space character or a dot, or two to six digits; a decimal part of one or two digits
// may follow and is not part of the price.
//
// A number before its currency must start a token, so that a model number (IC-7300 950 €),
// a time (09:46 380 €) or the cents of "12,50" are not glued onto the price; a number after
// its currency may not run on into further digits.
//
// The look-behinds read at most two code points (PRICE_LOOK_BEHIND), and every character a
// match takes in is one of can_be_in_price's; changing the pattern means changing those too.
//
// The grouped form reads at most seven groups: more than six can never fit a 64-bit price,
// and the bound keeps the search linear on long runs of digit groups, which an unbounded
// repetition would rescan from every group.
constexpr std::string_view PRICE_RE = R"((?<![\p{L}\p{Nd}_])(?<![\p{L}\p{Nd}_][-.,/])(?<!\d:))"
                                      R"((\d{1,3}(?:[\p{White_Space}.]\d{3}){1,7}|\d{2,6}))"
                                      R"((?:[.,]\d{1,2})?[\p{White_Space}]?(?:€|EUR|euro|CHF|£))"
                                      R"(|)"
                                      R"((?:€|EUR|CHF|£)[\p{White_Space}]?)"
                                      R"((\d{1,3}(?:[\p{White_Space}.]\d{3}){1,7}|\d{2,6}))"
                                      R"((?:[.,]\d{1,2})?(?!\d))";

const icu::RegexPattern& price_pattern() {
    static const std::unique_ptr<const icu::RegexPattern> pattern =
        compile_case_insensitive(PRICE_RE);
    return *pattern;
}

// The digits of the number, of any script, read by their value; separators are skipped.
// 0 when the value does not fit.
std::int64_t number_value(const icu::UnicodeString& number) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (std::int32_t i = 0; i < number.length(); i = number.moveIndex32(i, 1)) {
        const UChar32 c = number.char32At(i);
        if (c == u'.' || is_unicode_space(static_cast<char32_t>(c))) {
            continue;
        }
        const std::int32_t digit = u_charDigitValue(c);
        if (digit < 0) {
            return 0;
        }
        if (value > (max - digit) / 10) {
            return 0;
        }
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

bool can_be_in_price(char32_t c) {
    if (u_isdigit(static_cast<UChar32>(c)) || is_unicode_space(c)) {
        return true;
    }
    // The separators and the decimal comma, the signs, and the letters of EUR, euro and CHF.
    constexpr std::u32string_view OTHERS = U".,€£eurochfEUROCHF";
    return OTHERS.find(c) != std::u32string_view::npos;
}

bool holds_currency(std::string_view text) {
    if (text.find("€") != std::string_view::npos || text.find("£") != std::string_view::npos) {
        return true;
    }
    // No character outside ASCII lower-cases to one holding e, u, r, c, h or f, and ill-formed
    // UTF-8 never swallows an ASCII byte, so the letters are searched in the bytes themselves.
    return contains_ascii_without_case(text, "eur") || contains_ascii_without_case(text, "chf");
}

std::optional<std::int64_t> find_price_by_pattern(std::string_view text) {
    const icu::UnicodeString unicode = to_icu(text);
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher* const matcher = &thread_matcher(price_pattern(), unicode);
    if (!matcher->find(status) || U_FAILURE(status)) {
        return std::nullopt;
    }
    const int group = matcher->start(1, status) >= 0 ? 1 : 2;
    const icu::UnicodeString number = matcher->group(group, status);
    return U_FAILURE(status) ? 0 : number_value(number);
}

std::optional<std::int64_t> find_price(std::string_view text) {
    // Every match holds a currency: most texts hold none, and this costs far less than
    // converting the text for the pattern.
    if (!holds_currency(text)) {
        return std::nullopt;
    }
    return find_price_by_pattern(text);
}

std::int64_t extract_price(std::string_view text) {
    return find_price(text).value_or(0);
}

}  // namespace quorvane
