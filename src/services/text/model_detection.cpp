#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "services/text/classify.h"
#include "services/text/icu_text.h"
#include "services/text/unicode_text.h"
#include "services/text/utf8.h"

namespace quorvane {

namespace {

// In priority order: the first pattern that matches anywhere decides, even if a later one
// would match further left. White space and word characters are spelled as Unicode classes
// because ICU's \s and \w are narrower and wider than those words.
constexpr std::array<std::string_view, 14> MODEL_PATTERNS{
    R"(IC[- ]?\d{3,4})",
    R"(FT[- ]?\d{3,4}[A-Z]?)",
    R"(FTDX[- ]?\d+)",
    R"(TS[- ]?\d{3,4})",
    R"(TM[- ]?D?\d+)",
    R"(TH[- ]?D?\d+)",
    R"(AT[- ]?D?\d+)",
    R"(DJ[- ]?MD\d+)",
    R"(DR[- ]?\d+)",
    R"(SS[- ]?\d+)",
    R"(Lincoln[\p{White_Space}]?II\+?)",
    R"(Jackson[\p{White_Space}]?II\+?)",
    R"(RSP[\p{L}\p{Nd}_]+)",
    R"(X[- ]?\d+)",
};

// A model name starts a token: without this, "état 10/10" reads as AT-10 and "FT-DX10" as X10.
constexpr std::string_view TOKEN_START = R"((?<![\p{L}\p{Nd}_]))";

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
            result[i] = compile_case_insensitive(std::string(TOKEN_START) +
                                                 letters_as_sets(MODEL_PATTERNS[i]));
        }
        return result;
    }();
    return patterns;
}

// The lower-cased letters that every match of each pattern starts with: those before its first
// set, escape or operator.
using LeadingLetters = std::array<std::string, MODEL_PATTERNS.size()>;

const LeadingLetters& leading_letters() {
    static const LeadingLetters letters = [] {
        LeadingLetters result;
        for (std::size_t i = 0; i < MODEL_PATTERNS.size(); ++i) {
            for (const char c : MODEL_PATTERNS[i]) {
                if (!std::isalpha(static_cast<unsigned char>(c))) {
                    break;
                }
                result[i] += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            }
        }
        return result;
    }();
    return letters;
}

// The long s, the one character besides the ASCII letters themselves that a letter of the
// patterns matches (S without case); the others match only their own two cases.
constexpr std::string_view LONG_S = "\u017F";

// Whether the pattern can match the text: a match starts with the pattern's leading letters, so
// a text without them is not converted and searched for it.
bool may_match(std::string_view text, std::size_t pattern, bool holds_long_s) {
    return holds_long_s || contains_ascii_without_case(text, leading_letters()[pattern]);
}

struct ModelMatch {
    std::int32_t start;
    std::int32_t end;
    std::string model;
};

// The leftmost match of the pattern, upper-cased with spaces turned into hyphens.
std::optional<ModelMatch> find_model(const icu::RegexPattern& pattern,
                                     const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    icu::RegexMatcher* const matcher = &thread_matcher(pattern, text);
    if (!matcher->find(status) || U_FAILURE(status)) {
        return std::nullopt;
    }
    ModelMatch match{matcher->start(status), matcher->end(status),
                     to_upper(to_utf8(matcher->group(status)))};
    std::replace(match.model.begin(), match.model.end(), ' ', '-');
    return match;
}

// Code points of the text's first word searched with each title: more than any model name
// reaches into it. A match that reaches the end of them is searched again with the whole word.
constexpr std::size_t FIRST_WORD_PROBE = 64;

}  // namespace

std::string detect_model(std::string_view text) {
    const bool holds_long_s = text.find(LONG_S) != std::string_view::npos;
    std::optional<icu::UnicodeString> unicode;
    const auto& patterns = compiled_model_patterns();
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (!may_match(text, i, holds_long_s)) {
            continue;
        }
        if (!unicode) {
            unicode = to_icu(text);
        }
        if (auto match = find_model(*patterns[i], *unicode)) {
            return std::move(match->model);
        }
    }
    return {};
}

std::string detect_model_by_patterns(std::string_view text) {
    const icu::UnicodeString unicode = to_icu(text);
    for (const auto& pattern : compiled_model_patterns()) {
        if (auto match = find_model(*pattern, unicode)) {
            return std::move(match->model);
        }
    }
    return {};
}

SharedTextModels::SharedTextModels(std::string_view text) {
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t next = end;
        if (is_unicode_space(decode_utf8(text, next))) {
            break;
        }
        end = next;
    }
    first_word_ = text.substr(0, end);
    // A match at the text's start sees the joining space before it, which the look-behind
    // takes as it takes the text's start.
    const bool holds_long_s = text.find(LONG_S) != std::string_view::npos;
    std::optional<icu::UnicodeString> unicode;
    const auto& patterns = compiled_model_patterns();
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        std::optional<ModelMatch> match;
        if (may_match(text, i, holds_long_s)) {
            if (!unicode) {
                unicode = to_icu(text);
            }
            match = find_model(*patterns[i], *unicode);
        }
        text_models_.push_back(match ? std::optional(std::move(match->model)) : std::nullopt);
    }
}

std::string SharedTextModels::detect_model_after(std::string_view title) const {
    const std::string prefix = std::string(title) + ' ';
    const auto prefix_length = to_icu(prefix).length();
    const std::string_view probe = first_code_points(first_word_, FIRST_WORD_PROBE);
    const icu::UnicodeString probed = to_icu(prefix + std::string(probe));
    std::optional<icu::UnicodeString> whole;
    const auto& patterns = compiled_model_patterns();
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        // A match that starts in the title comes before any in the text.
        auto match = find_model(*patterns[i], probed);
        if (match && match->end == probed.length() && probe.size() < first_word_.size()) {
            if (!whole) {
                whole = to_icu(prefix + std::string(first_word_));
            }
            match = find_model(*patterns[i], *whole);
        }
        if (match && match->start < prefix_length) {
            return std::move(match->model);
        }
        if (text_models_[i]) {
            return *text_models_[i];
        }
    }
    return {};
}

}  // namespace quorvane
