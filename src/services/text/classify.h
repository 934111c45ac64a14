#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

class NormalizedSearch;

// The first name of BRANDS found in the normalised text, or "Non détecté".
std::string detect_brand(std::string_view text);

// detect_brand of a normalised text known only through whether it contains a normalised name.
std::string detect_brand_by(const std::function<bool(std::string_view name)>& contains);

// The parts that detect_brand_by asks about, in the order it asks them.
std::vector<std::string> brand_keywords();

// detect_brand_by of the text that `search` read, whose keywords from place `at` on are
// brand_keywords().
std::string detect_brand_in(const NormalizedSearch& search, std::size_t at);

// The leftmost match of the first model pattern that matches the raw text, upper-cased with
// spaces turned into hyphens; empty when none matches.
std::string detect_model(std::string_view text);

// The form in which two spellings of one model compare equal: the lower case by Unicode rules.
// detect_model upper-cases what it matched, yet a letter that the patterns take for another
// by its case folding may stay apart: K KELVIN SIGN is upper case already, so "Jac\u212Ason II"
// gives "JAC\u212ASON-II" beside the "JACKSON-II" of "Jackson II", and both are one model.
std::string model_key(std::string_view model);

// detect_model by ICU regular expressions of the same patterns, the reference the matcher is
// checked against.
std::string detect_model_by_patterns(std::string_view text);

// What each model pattern gives on the text, in priority order, by the same regular
// expressions; nullopt for none.
std::vector<std::optional<std::string>> each_model_by_patterns(std::string_view text);

// detect_model of "title, space, text" for the many titles that share one long text. The text
// is searched once; per title, only the title and the text's first word, since a model name
// that starts in the title and runs on into the text takes in the space between them and no
// further white space.
class SharedTextModels {
  public:
    explicit SharedTextModels(std::string_view text);
    // The same with what each model pattern gives on the text alone already known, in priority
    // order (as TextModelMatches::in_stretch gives it).
    SharedTextModels(std::string_view text, std::vector<std::optional<std::string>> text_models);
    std::string detect_model_after(std::string_view title) const;

  private:
    std::string_view first_word_;
    // What each model pattern gives on the text alone, in priority order; nullopt for none.
    std::vector<std::optional<std::string>> text_models_;
};

// Every place where a model pattern matches in one long text, so that the leftmost match of
// each pattern in any stretch of it is found without searching the stretch: a match in the
// stretch that does not start at its start is a match in the whole text (the patterns look
// behind, never ahead), unless it is cut short by the stretch's end.
class TextModelMatches {
  public:
    explicit TextModelMatches(std::string_view text);
    std::string_view text() const { return text_; }
    // What each model pattern gives on text[start, end) alone, in priority order.
    std::vector<std::optional<std::string>> in_stretch(std::size_t start, std::size_t end) const;

  private:
    struct Match {
        std::size_t start = 0;  // in bytes of the text
        std::size_t end = 0;
    };
    std::string_view text_;
    // For each pattern, every match starting at each place where one can start, in order.
    std::vector<std::vector<Match>> matches_;
};

// The equipment type given by the first type rule with a keyword in the normalised text;
// "Transceiver HF" when none applies.
std::string detect_type(std::string_view text);

// detect_type of a text that has already been through normalize.
std::string detect_type_of_normalized(std::string_view normalized_text);

// detect_type of a normalised text known only through whether it contains a keyword.
std::string detect_type_by(const std::function<bool(std::string_view keyword)>& contains);

// The parts that detect_type_by asks about, in the order it asks them.
std::vector<std::string> type_keywords();

// detect_type_by of the text that `search` read, whose keywords from place `at` on are
// type_keywords().
std::string detect_type_in(const NormalizedSearch& search, std::size_t at);

}  // namespace quorvane
