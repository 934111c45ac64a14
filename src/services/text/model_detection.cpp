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

// The match of the pattern that starts at text[at] and ends by `end`, seeing text[behind, at)
// before it; its end (in bytes of the text) goes to `match_end`. The search reads a window
// that grows while the match or its failure reaches the window's end.
std::optional<std::string> model_at(const icu::RegexPattern& pattern, std::string_view text,
                                    std::size_t behind, std::size_t at, std::size_t end,
                                    std::size_t& match_end) {
    const icu::UnicodeString before = to_icu(text.substr(behind, at - behind));
    for (std::size_t window = 64;; window *= 2) {
        std::size_t window_end = std::min(end, at + window);
        while (window_end < end && (static_cast<unsigned char>(text[window_end]) & 0xC0) == 0x80) {
            ++window_end;
        }
        icu::UnicodeString unicode = before;
        unicode.append(to_icu(text.substr(at, window_end - at)));
        UErrorCode status = U_ZERO_ERROR;
        icu::RegexMatcher& matcher = thread_matcher(pattern, unicode);
        matcher.useTransparentBounds(true);
        matcher.region(before.length(), unicode.length(), status);
        const bool found = matcher.lookingAt(status) && U_SUCCESS(status);
        const bool cut = found ? matcher.end(status) == unicode.length() : matcher.hitEnd();
        if (cut && window_end < end) {
            continue;
        }
        if (!found) {
            return std::nullopt;
        }
        const std::string matched = to_utf8(matcher.group(status));
        match_end = at + matched.size();
        std::string model = to_upper(matched);
        std::replace(model.begin(), model.end(), ' ', '-');
        return model;
    }
}

// Where the code point before text[at] starts.
std::size_t previous_code_point(std::string_view text, std::size_t at) {
    std::size_t pos = at;
    while (pos > 0 && (static_cast<unsigned char>(text[--pos]) & 0xC0) == 0x80) {
    }
    return pos;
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

SharedTextModels::SharedTextModels(std::string_view text) : first_word_(first_word(text)) {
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

SharedTextModels::SharedTextModels(std::string_view text,
                                   std::vector<std::optional<std::string>> text_models)
    : first_word_(first_word(text)), text_models_(std::move(text_models)) {}

TextModelMatches::TextModelMatches(std::string_view text) : text_(text) {
    const icu::UnicodeString unicode = to_icu(text);
    for (const auto& pattern : compiled_model_patterns()) {
        std::vector<Match>& matches = matches_.emplace_back();
        // Byte and UTF-16 offsets of the same place, moved forward together.
        std::size_t byte = 0;
        std::int32_t unit = 0;
        UErrorCode status = U_ZERO_ERROR;
        icu::RegexMatcher* matcher = &thread_matcher(*pattern, unicode);
        for (std::int32_t from = 0; from < unicode.length() && matcher->find(from, status);) {
            const std::int32_t start = matcher->start(status);
            while (unit < start) {
                unit += decode_utf8(text, byte) > 0xFFFF ? 2 : 1;
            }
            std::size_t end = 0;
            if (auto model = model_at(*pattern, text, previous_code_point(text, byte), byte,
                                      text.size(), end)) {
                matches.push_back({byte, end, std::move(*model)});
            }
            // model_at used the same matcher: it is set on the whole text again.
            matcher = &thread_matcher(*pattern, unicode);
            from = start + (U16_IS_LEAD(unicode.charAt(start)) ? 2 : 1);
        }
    }
}

std::vector<std::optional<std::string>> TextModelMatches::in_stretch(std::size_t start,
                                                                     std::size_t end) const {
    const auto& patterns = compiled_model_patterns();
    std::vector<std::optional<std::string>> models;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        std::size_t match_end = 0;
        // At the stretch's start the look-behind sees nothing, as at a text's start.
        std::optional<std::string> model =
            model_at(*patterns[i], text_, start, start, end, match_end);
        const std::vector<Match>& matches = matches_[i];
        auto match = std::upper_bound(matches.begin(), matches.end(), start,
                                      [](std::size_t at, const Match& m) { return at < m.start; });
        for (; !model && match != matches.end() && match->start < end; ++match) {
            if (match->end <= end) {
                model = match->model;
            } else {
                model = model_at(*patterns[i], text_, previous_code_point(text_, match->start),
                                 match->start, end, match_end);
            }
        }
        models.push_back(std::move(model));
    }
    return models;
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
