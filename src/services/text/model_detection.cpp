#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "services/text/character_classes.h"
#include "services/text/classify.h"
#include "services/text/icu_text.h"
#include "services/text/unicode_text.h"
#include "services/text/utf8.h"

namespace quorvane {

namespace {

// What may stand, once or not at all, between a model name's leading letters and the rest.
enum class Separator { none, hyphen_or_space, white_space };

constexpr int UNBOUNDED = std::numeric_limits<int>::max();

// A model name, part after part; a part left out of a shape is not there. Every match starts a
// token: it follows no word character. Letters match without case, one character each.
struct ModelShape {
    std::string_view letters = {};  // the letters every match starts with
    Separator separator = Separator::none;
    char optional_letter = 0;  // after the separator: the D of both TM-D710 and TM-710
    std::string_view letters_after_separator = {};
    int min_digits = 0;
    int max_digits = 0;
    bool optional_letter_after_digits = false;  // one of A to Z
    bool optional_plus = false;
    bool word_characters = false;  // one or more, at the end
};

constexpr ModelShape hyphenated(std::string_view letters, int min_digits, int max_digits) {
    return {.letters = letters,
            .separator = Separator::hyphen_or_space,
            .min_digits = min_digits,
            .max_digits = max_digits};
}

constexpr ModelShape with_optional_d(std::string_view letters) {
    return {.letters = letters,
            .separator = Separator::hyphen_or_space,
            .optional_letter = 'D',
            .min_digits = 1,
            .max_digits = UNBOUNDED};
}

constexpr ModelShape president(std::string_view name) {
    return {.letters = name,
            .separator = Separator::white_space,
            .letters_after_separator = "II",
            .optional_plus = true};
}

// In priority order: the first pattern that matches anywhere decides, even if a later one
// would match further left.
constexpr std::array<ModelShape, 14> MODEL_PATTERNS{
    hyphenated("IC", 3, 4),
    ModelShape{.letters = "FT",
               .separator = Separator::hyphen_or_space,
               .min_digits = 3,
               .max_digits = 4,
               .optional_letter_after_digits = true},
    hyphenated("FTDX", 1, UNBOUNDED),
    hyphenated("TS", 3, 4),
    with_optional_d("TM"),
    with_optional_d("TH"),
    with_optional_d("AT"),
    ModelShape{.letters = "DJ",
               .separator = Separator::hyphen_or_space,
               .letters_after_separator = "MD",
               .min_digits = 1,
               .max_digits = UNBOUNDED},
    hyphenated("DR", 1, UNBOUNDED),
    hyphenated("SS", 1, UNBOUNDED),
    president("Lincoln"),
    president("Jackson"),
    ModelShape{.letters = "RSP", .word_characters = true},
    hyphenated("X", 1, UNBOUNDED),
};

// A set of patterns, bit i for MODEL_PATTERNS[i].
using PatternSet = std::uint32_t;
constexpr PatternSet ALL_PATTERNS = (PatternSet{1} << MODEL_PATTERNS.size()) - 1;

constexpr PatternSet only(std::size_t pattern) {
    return PatternSet{1} << pattern;
}
constexpr PatternSet before(std::size_t pattern) {
    return only(pattern) - 1;
}

// ---- The character classes of the patterns, as ICU matches them without case.

constexpr char32_t lower_ascii(char32_t c) {
    return c >= U'A' && c <= U'Z' ? c + 0x20 : c;
}

// A one-letter set [I] matched without case takes the characters whose simple case folding is
// the letter's: its two ASCII cases, and for S the long s, for K the Kelvin sign; never İ, ı,
// ß or a fullwidth letter.
char32_t simple_folding(char32_t c) {
    return c < 0x80
               ? lower_ascii(c)
               : static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

bool is_letter(char32_t c, char letter) {
    return simple_folding(c) == lower_ascii(static_cast<unsigned char>(letter));
}

bool is_letter_a_to_z(char32_t c) {
    const char32_t folded = simple_folding(c);
    return folded >= U'a' && folded <= U'z';
}

// \d: a decimal digit of any script.
// For each ASCII character, the patterns whose leading letters start with it.
constexpr std::array<PatternSet, 128> PATTERNS_STARTING_WITH = [] {
    std::array<PatternSet, 128> result{};
    for (std::size_t i = 0; i < MODEL_PATTERNS.size(); ++i) {
        const char32_t first =
            lower_ascii(static_cast<unsigned char>(MODEL_PATTERNS[i].letters[0]));
        result[first] |= only(i);
        result[first - 0x20] |= only(i);
    }
    return result;
}();

// For each ASCII character, the patterns whose match may have it second: those whose leading
// letters have it second, and those of one leading letter. A cheap test before matching, as
// most words start with a letter some pattern starts with.
constexpr std::array<PatternSet, 128> PATTERNS_WITH_SECOND = [] {
    std::array<PatternSet, 128> result{};
    for (std::size_t i = 0; i < MODEL_PATTERNS.size(); ++i) {
        const std::string_view letters = MODEL_PATTERNS[i].letters;
        for (char32_t c = 0; c < 128; ++c) {
            if (letters.size() == 1 ||
                lower_ascii(c) == lower_ascii(static_cast<unsigned char>(letters[1]))) {
                result[c] |= only(i);
            }
        }
    }
    return result;
}();

PatternSet patterns_starting_with(char32_t c) {
    const char32_t folded = simple_folding(c);
    return folded < 0x80 ? PATTERNS_STARTING_WITH[folded] : 0;
}

// ---- The matcher.

constexpr std::size_t NO_MATCH = std::string_view::npos;

// Moves `pos` past the character there when it passes the test.
template <typename Test>
bool take(std::string_view text, std::size_t& pos, Test test) {
    if (pos >= text.size()) {
        return false;
    }
    std::size_t next = pos;
    if (!test(decode_utf8(text, next))) {
        return false;
    }
    pos = next;
    return true;
}

bool take_letters(std::string_view text, std::size_t& pos, std::string_view letters) {
    return std::all_of(letters.begin(), letters.end(), [&](char letter) {
        return take(text, pos, [letter](char32_t c) { return is_letter(c, letter); });
    });
}

// Where the match of the shape that starts at text[at] ends, or NO_MATCH. Each optional part
// differs from every character that may follow it, so taking it whenever it is there is what
// the backtracking of a regular expression would end with; digits run as far as they may.
std::size_t match_end(const ModelShape& shape, std::string_view text, std::size_t at) {
    std::size_t pos = at;
    if (!take_letters(text, pos, shape.letters)) {
        return NO_MATCH;
    }
    switch (shape.separator) {
        case Separator::none:
            break;
        case Separator::hyphen_or_space:
            take(text, pos, [](char32_t c) { return c == U'-' || c == U' '; });
            break;
        case Separator::white_space:
            take(text, pos, is_unicode_space);
            break;
    }
    if (shape.optional_letter != 0) {
        take_letters(text, pos, std::string_view(&shape.optional_letter, 1));
    }
    if (!take_letters(text, pos, shape.letters_after_separator)) {
        return NO_MATCH;
    }
    int digits = 0;
    while (digits < shape.max_digits && take(text, pos, is_decimal_digit)) {
        ++digits;
    }
    if (digits < shape.min_digits) {
        return NO_MATCH;
    }
    if (shape.optional_letter_after_digits) {
        take(text, pos, is_letter_a_to_z);
    }
    if (shape.optional_plus) {
        take(text, pos, [](char32_t c) { return c == U'+'; });
    }
    if (shape.word_characters) {
        if (!take(text, pos, is_word_character)) {
            return NO_MATCH;
        }
        while (take(text, pos, is_word_character)) {
        }
    }
    return pos;
}

// Calls found(pattern, start, end) for each match of a pattern of `wanted` that starts in
// text[0, starts_end), by start and then by priority, in one pass over the text for all of
// them; found returns the patterns still wanted. Nothing before the text is a word character.
template <typename Found>
void find_models(std::string_view text, std::size_t starts_end, PatternSet wanted, Found found) {
    bool after_word_character = false;
    for (std::size_t pos = 0; pos < starts_end && wanted != 0;) {
        const std::size_t start = pos;
        PatternSet starting = 0;
        bool word_character = false;
        if (const auto byte = static_cast<unsigned char>(text[pos]); byte < 0x80) {
            ++pos;
            starting = PATTERNS_STARTING_WITH[byte];
            word_character = is_word_character(byte);
        } else {
            const char32_t c = decode_utf8_sequence(text, pos);
            starting = patterns_starting_with(c);
            word_character = is_word_character(c);
        }
        starting = after_word_character ? 0 : starting & wanted;
        if (starting != 0 && pos < text.size() && static_cast<unsigned char>(text[pos]) < 0x80) {
            starting &= PATTERNS_WITH_SECOND[static_cast<unsigned char>(text[pos])];
        }
        while (starting != 0) {
            const auto pattern = static_cast<std::size_t>(std::countr_zero(starting));
            starting &= starting - 1;
            const std::size_t end = match_end(MODEL_PATTERNS[pattern], text, start);
            if (end != NO_MATCH) {
                wanted = found(pattern, start, end);
                starting &= wanted;
            }
        }
        after_word_character = word_character;
    }
}

// A match upper-cased with spaces turned into hyphens.
std::string model_text(std::string_view matched) {
    std::string model = to_upper(matched);
    std::replace(model.begin(), model.end(), ' ', '-');
    return model;
}

std::string_view first_word(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t next = end;
        if (is_unicode_space(decode_utf8(text, next))) {
            break;
        }
        end = next;
    }
    return text.substr(0, end);
}

// Code points of the text's first word searched with each title: more than any model name
// needs of it to match. A match that reaches the end of them is searched again with the whole
// word.
constexpr std::size_t FIRST_WORD_PROBE = 64;

// ---- The same patterns as ICU regular expressions, the reference the matcher is checked
// against.

// White space and word characters are spelled as Unicode classes because ICU's \s and \w are
// narrower and wider than those words.
constexpr std::string_view WORD_CHARACTER = R"([\p{L}\p{Nd}_])";

std::string regular_expression(const ModelShape& shape) {
    std::string pattern(shape.letters);
    switch (shape.separator) {
        case Separator::none:
            break;
        case Separator::hyphen_or_space:
            pattern += "[- ]?";
            break;
        case Separator::white_space:
            pattern += R"([\p{White_Space}]?)";
            break;
    }
    if (shape.optional_letter != 0) {
        pattern += shape.optional_letter;
        pattern += '?';
    }
    pattern += shape.letters_after_separator;
    if (shape.max_digits == UNBOUNDED) {
        pattern += R"(\d{)" + std::to_string(shape.min_digits) + ",}";
    } else if (shape.max_digits > 0) {
        pattern += R"(\d{)" + std::to_string(shape.min_digits) + "," +
                   std::to_string(shape.max_digits) + "}";
    }
    if (shape.optional_letter_after_digits) {
        pattern += "[A-Z]?";
    }
    if (shape.optional_plus) {
        pattern += R"(\+?)";
    }
    if (shape.word_characters) {
        pattern += std::string(WORD_CHARACTER) + "+";
    }
    return pattern;
}

// A model name starts a token: without this, "état 10/10" reads as AT-10 and "FT-DX10" as X10.
std::string token_start() {
    return "(?<!" + std::string(WORD_CHARACTER) + ")";
}

// The pattern with each letter written outside a set and an escape turned into a set of that
// one letter. Case-insensitive, ICU matches a run of letters by full case folding, so SS would
// take the one character ß; a set matches one character by simple case folding, so [S][S]
// takes s, S and ſ twice and nothing else.
std::string letters_as_sets(std::string_view pattern) {
    std::string result;
    int set_depth = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            // An escape with its argument, such as \d or \p{L}, is copied whole.
            std::size_t end = i + 2;
            if (end < pattern.size() && pattern[end] == '{') {
                end = pattern.find('}', end) + 1;
            }
            result.append(pattern.substr(i, end - i));
            i = end - 1;
            continue;
        }
        if (c == '[') {
            ++set_depth;
        } else if (c == ']') {
            --set_depth;
        }
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (letter && set_depth == 0) {
            result += '[';
            result += c;
            result += ']';
        } else {
            result += c;
        }
    }
    return result;
}

using CompiledPatterns =
    std::array<std::unique_ptr<const icu::RegexPattern>, MODEL_PATTERNS.size()>;

const CompiledPatterns& compiled_model_patterns() {
    static const CompiledPatterns patterns = [] {
        CompiledPatterns result;
        for (std::size_t i = 0; i < MODEL_PATTERNS.size(); ++i) {
            result[i] = compile_case_insensitive(
                token_start() + letters_as_sets(regular_expression(MODEL_PATTERNS[i])));
        }
        return result;
    }();
    return patterns;
}

// The model text of the pattern's leftmost match.
std::optional<std::string> find_model(const icu::RegexPattern& pattern,
                                      const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher& matcher = thread_matcher(pattern, text);
    if (!matcher.find(status) || U_FAILURE(status)) {
        return std::nullopt;
    }
    return model_text(to_utf8(matcher.group(status)));
}

}  // namespace

std::string detect_model(std::string_view text) {
    // Each match found is of a pattern before the last one's.
    std::string_view first;
    find_models(text, text.size(), ALL_PATTERNS,
                [&](std::size_t pattern, std::size_t start, std::size_t end) {
                    first = text.substr(start, end - start);
                    return before(pattern);
                });
    return first.empty() ? std::string() : model_text(first);
}

std::string model_key(std::string_view model) {
    return to_lower(model);
}

std::string detect_model_by_patterns(std::string_view text) {
    const icu::UnicodeString unicode = to_icu(text);
    for (const auto& pattern : compiled_model_patterns()) {
        if (auto model = find_model(*pattern, unicode)) {
            return std::move(*model);
        }
    }
    return {};
}

std::vector<std::optional<std::string>> each_model_by_patterns(std::string_view text) {
    const icu::UnicodeString unicode = to_icu(text);
    std::vector<std::optional<std::string>> models;
    for (const auto& pattern : compiled_model_patterns()) {
        models.push_back(find_model(*pattern, unicode));
    }
    return models;
}

SharedTextModels::SharedTextModels(std::string_view text)
    : first_word_(first_word(text)), text_models_(MODEL_PATTERNS.size()) {
    // A match at the text's start sees the joining space before it, which the look-behind
    // takes as it takes the text's start.
    PatternSet wanted = ALL_PATTERNS;
    find_models(text, text.size(), wanted,
                [&](std::size_t pattern, std::size_t start, std::size_t end) {
                    text_models_[pattern] = model_text(text.substr(start, end - start));
                    return wanted &= ~only(pattern);
                });
}

SharedTextModels::SharedTextModels(std::string_view text,
                                   std::vector<std::optional<std::string>> text_models)
    : first_word_(first_word(text)), text_models_(std::move(text_models)) {}

std::string SharedTextModels::detect_model_after(std::string_view title) const {
    const std::string prefix = std::string(title) + ' ';
    const std::string_view probe = first_code_points(first_word_, FIRST_WORD_PROBE);
    const std::string probed = prefix + std::string(probe);
    // A match that starts in the title comes before any in the text; the patterns after the
    // first that matches the text are never reached.
    PatternSet wanted = ALL_PATTERNS;
    for (std::size_t i = 0; i < text_models_.size(); ++i) {
        if (text_models_[i]) {
            wanted = before(i) | only(i);
            break;
        }
    }
    struct Span {
        std::size_t start;
        std::size_t end;
    };
    std::array<std::optional<Span>, MODEL_PATTERNS.size()> in_title;
    find_models(probed, prefix.size(), wanted,
                [&](std::size_t pattern, std::size_t start, std::size_t end) {
                    in_title[pattern] = Span{start, end};
                    return wanted &= ~only(pattern);
                });
    for (std::size_t i = 0; i < MODEL_PATTERNS.size(); ++i) {
        if (in_title[i] && in_title[i]->end == probed.size() && probe.size() < first_word_.size()) {
            const std::string whole = prefix + std::string(first_word_);
            std::string model;
            find_models(whole, prefix.size(), only(i),
                        [&](std::size_t, std::size_t start, std::size_t end) {
                            model = model_text(std::string_view(whole).substr(start, end - start));
                            return PatternSet{0};
                        });
            return model;
        }
        if (in_title[i]) {
            return model_text(std::string_view(probed).substr(
                in_title[i]->start, in_title[i]->end - in_title[i]->start));
        }
        if (text_models_[i]) {
            return *text_models_[i];
        }
    }
    return {};
}

TextModelMatches::TextModelMatches(std::string_view text)
    : text_(text), matches_(MODEL_PATTERNS.size()) {
    find_models(text, text.size(), ALL_PATTERNS,
                [&](std::size_t pattern, std::size_t start, std::size_t end) {
                    matches_[pattern].push_back({start, end});
                    return ALL_PATTERNS;
                });
}

std::vector<std::optional<std::string>> TextModelMatches::in_stretch(std::size_t start,
                                                                     std::size_t end) const {
    const std::string_view stretch_and_before = text_.substr(0, end);
    std::vector<std::optional<std::string>> models;
    for (std::size_t i = 0; i < MODEL_PATTERNS.size(); ++i) {
        // At the stretch's start the look-behind sees nothing, as at a text's start.
        std::size_t match_start = start;
        std::size_t match_end_at = match_end(MODEL_PATTERNS[i], stretch_and_before, start);
        const std::vector<Match>& matches = matches_[i];
        auto match = std::upper_bound(matches.begin(), matches.end(), start,
                                      [](std::size_t at, const Match& m) { return at < m.start; });
        for (; match_end_at == NO_MATCH && match != matches.end() && match->start < end; ++match) {
            match_start = match->start;
            match_end_at = match->end <= end
                               ? match->end
                               : match_end(MODEL_PATTERNS[i], stretch_and_before, match->start);
        }
        models.push_back(match_end_at == NO_MATCH ? std::nullopt
                                                  : std::optional(model_text(text_.substr(
                                                        match_start, match_end_at - match_start))));
    }
    return models;
}

}  // namespace quorvane
