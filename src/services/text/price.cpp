#include "services/text/price.h"

#include <unicode/uchar.h>

#include <array>
#include <limits>
#include <memory>
#include <string>

#include "services/text/character_classes.h"
#include "services/text/icu_text.h"
#include "services/text/unicode_text.h"
#include "services/text/utf8.h"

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
// find_price runs PriceMatcher, written by hand after this pattern, which ICU runs only for
// find_price_by_pattern. The look-behinds read at most two code points (PRICE_LOOK_BEHIND),
// an attempt reads at most PRICE_READ_AHEAD from where it starts, and every character a match
// takes in is one of can_be_in_price's; changing the pattern means changing the matcher and
// those too.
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
std::int64_t number_value(std::string_view number) {
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (std::size_t at = 0; at < number.size();) {
        const char32_t c = decode_utf8(number, at);
        if (c == U'.' || is_unicode_space(c)) {
            continue;
        }
        const std::int32_t digit = u_charDigitValue(static_cast<UChar32>(c));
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

// The other classes of PRICE_RE as ICU matches them without case (digits and word characters
// are in character_classes.h): no character outside the sets as written folds to one inside.
bool is_decimal_point(char32_t c) {
    return c == U'.' || c == U',';
}

bool is_group_separator(char32_t c) {
    return c == U'.' || is_unicode_space(c);
}

// The look-behinds: a number before its currency starts a token.
bool number_may_start_after(char32_t before, char32_t before_that) {
    const bool joiner = before == U'-' || before == U'.' || before == U',' || before == U'/';
    return !is_word_character(before) && !(joiner && is_word_character(before_that)) &&
           !(before == U':' && is_decimal_digit(before_that));
}

constexpr std::size_t NONE = std::string_view::npos;

bool holds_ascii_word_at(std::string_view text, std::size_t at, std::string_view lower_word) {
    if (text.size() - at < lower_word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < lower_word.size(); ++i) {
        if ((text[at + i] | 0x20) != lower_word[i]) {
            return false;
        }
    }
    return true;
}

// Where €, EUR, CHF or £ starting at byte `at` ends, or NONE. Without case, each letter of the
// words is matched by its two ASCII cases alone: no other character folds to one of them, and
// no fold of several letters lies inside the words. The euro of the number-first alternative
// comes after EUR, which it starts with, so it changes no match.
//
// Ill-formed UTF-8 never swallows an ASCII byte nor a lead byte, so a currency found in the
// bytes wherever they are is one of the text's characters as ICU reads them.
std::size_t currency_end(std::string_view text, std::size_t at) {
    if (at >= text.size()) {
        return NONE;
    }
    std::string_view currency;
    switch (text[at]) {
        case '\xE2':
            currency = "€";
            break;
        case '\xC2':
            currency = "£";
            break;
        case 'E':
        case 'e':
            return holds_ascii_word_at(text, at, "eur") ? at + 3 : NONE;
        case 'C':
        case 'c':
            return holds_ascii_word_at(text, at, "chf") ? at + 3 : NONE;
        default:
            return NONE;
    }
    return text.substr(at, currency.size()) == currency ? at + currency.size() : NONE;
}

// A character in none of the pattern's classes, which stands for what lies beyond either end
// of the text: no class matches there either.
constexpr char32_t NO_CHARACTER = U'\uFFFF';

// A search of PRICE_RE over the UTF-8 text itself, giving the same match as ICU gives on the
// text converted (ill-formed UTF-8 read as U+FFFD the same way): each start in turn, the
// alternatives in the pattern's order, the quantifiers greedy and backtracking in the
// pattern's order. Every repetition is bounded, so each start reads a few dozen characters
// at most.
class PriceMatcher {
  public:
    explicit PriceMatcher(std::string_view text) : text_(text) {}

    // The number (group 1 or group 2) of the leftmost match.
    std::optional<std::string_view> leftmost_number() const {
        char32_t before = NO_CHARACTER;
        char32_t before_that = NO_CHARACTER;
        for (std::size_t at = 0; at < text_.size();) {
            const CodePoint c = read(at);
            std::optional<std::string_view> number;
            if (is_decimal_digit(c.value)) {
                if (number_may_start_after(before, before_that)) {
                    number =
                        number_at(at, [this](std::size_t end) { return currency_follows(end); });
                }
            } else if (const std::size_t end = currency_end(text_, at); end != NONE) {
                number = number_after_currency(end);
            }
            if (number) {
                return number;
            }
            before_that = before;
            before = c.value;
            at = c.next;
        }
        return std::nullopt;
    }

  private:
    struct CodePoint {
        char32_t value;
        std::size_t next;
    };

    CodePoint read(std::size_t at) const {
        if (at >= text_.size()) {
            return {NO_CHARACTER, at};
        }
        std::size_t next = at;
        const char32_t c = decode_utf8(text_, next);
        return {c, next};
    }

    // The ends of up to `most` digits from `at`, in `ends`; how many there are.
    std::size_t digits(std::size_t at, std::size_t most, std::size_t* ends) const {
        std::size_t count = 0;
        while (count < most) {
            const CodePoint c = read(at);
            if (!is_decimal_digit(c.value)) {
                break;
            }
            at = c.next;
            ends[count++] = at;
        }
        return count;
    }

    // The ends (?:[.,]\d{1,2})? can reach from `at`, in the order it tries them; how many.
    std::size_t decimal_part_ends(std::size_t at, std::size_t (&ends)[3]) const {
        std::size_t count = 0;
        const CodePoint c = read(at);
        if (is_decimal_point(c.value)) {
            std::size_t digit_ends[2];
            for (std::size_t n = digits(c.next, 2, digit_ends); n > 0; --n) {
                ends[count++] = digit_ends[n - 1];
            }
        }
        ends[count++] = at;
        return count;
    }

    // Whether (?:[.,]\d{1,2})?[\p{White_Space}]?(?:€|EUR|euro|CHF|£) matches at `at`.
    bool currency_follows(std::size_t at) const {
        std::size_t ends[3];
        const std::size_t count = decimal_part_ends(at, ends);
        for (std::size_t i = 0; i < count; ++i) {
            const CodePoint c = read(ends[i]);
            if (is_unicode_space(c.value) && currency_end(text_, c.next) != NONE) {
                return true;
            }
            if (currency_end(text_, ends[i]) != NONE) {
                return true;
            }
        }
        return false;
    }

    // Whether (?:[.,]\d{1,2})?(?!\d) matches at `at`.
    bool no_digit_follows(std::size_t at) const {
        std::size_t ends[3];
        const std::size_t count = decimal_part_ends(at, ends);
        for (std::size_t i = 0; i < count; ++i) {
            if (!is_decimal_digit(read(ends[i]).value)) {
                return true;
            }
        }
        return false;
    }

    // [\p{White_Space}]? and the number, then the rest of the currency-first alternative.
    std::optional<std::string_view> number_after_currency(std::size_t at) const {
        const auto rest = [this](std::size_t end) { return no_digit_follows(end); };
        const CodePoint c = read(at);
        if (is_unicode_space(c.value)) {
            if (auto number = number_at(c.next, rest)) {
                return number;
            }
        }
        return number_at(at, rest);
    }

    // The number \d{1,3}(?:[\p{White_Space}.]\d{3}){1,7}|\d{2,6} at `at` whose end the rest
    // of the alternative accepts, the first one the pattern tries.
    template <typename Rest>
    std::optional<std::string_view> number_at(std::size_t at, const Rest& rest) const {
        std::size_t lead_ends[3];
        for (std::size_t lead = digits(at, 3, lead_ends); lead > 0; --lead) {
            std::size_t group_ends[7];
            std::size_t groups = 0;
            std::size_t end = lead_ends[lead - 1];
            while (groups < 7) {
                const CodePoint separator = read(end);
                std::size_t digit_ends[3];
                if (!is_group_separator(separator.value) ||
                    digits(separator.next, 3, digit_ends) < 3) {
                    break;
                }
                end = digit_ends[2];
                group_ends[groups++] = end;
            }
            for (; groups > 0; --groups) {
                if (rest(group_ends[groups - 1])) {
                    return text_.substr(at, group_ends[groups - 1] - at);
                }
            }
        }
        std::size_t digit_ends[6];
        for (std::size_t count = digits(at, 6, digit_ends); count >= 2; --count) {
            if (rest(digit_ends[count - 1])) {
                return text_.substr(at, digit_ends[count - 1] - at);
            }
        }
        return std::nullopt;
    }

    std::string_view text_;
};

}  // namespace

bool can_be_in_price(char32_t c) {
    // The digits, the white space, the separators and the decimal comma, and the letters of
    // EUR, euro and CHF in either case.
    static constexpr std::array<bool, 0x80> ASCII_IN_PRICE = [] {
        std::array<bool, 0x80> in_price{};
        for (const char ascii : std::string_view("0123456789 \t\n\v\f\r.,eurochfEUROCHF")) {
            in_price[static_cast<std::size_t>(ascii)] = true;
        }
        return in_price;
    }();
    if (c < 0x80) {
        return ASCII_IN_PRICE[c];
    }
    return c == U'€' || c == U'£' || is_decimal_digit(c) || is_unicode_space(c);
}

bool holds_currency(std::string_view text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (currency_end(text, at) != NONE) {
            return true;
        }
    }
    return false;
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
    return U_FAILURE(status) ? 0 : number_value(to_utf8(number));
}

std::optional<std::int64_t> find_price(std::string_view text) {
    // Every match holds a currency: most texts hold none, and this costs less than reading
    // them code point by code point.
    if (!holds_currency(text)) {
        return std::nullopt;
    }
    const std::optional<std::string_view> number = PriceMatcher(text).leftmost_number();
    if (!number) {
        return std::nullopt;
    }
    return number_value(*number);
}

std::int64_t extract_price(std::string_view text) {
    return find_price(text).value_or(0);
}

}  // namespace quorvane
