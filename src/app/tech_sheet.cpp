/*
 * Builds the title and text of the technical sheet box for a model, after bringing the model name
 * to the spelling of the catalogue keys.
 */
#include "app/tech_sheet.h"

#include "data/catalog.h"
#include "services/text/unicode_text.h"

namespace quorvane {

namespace {

// The search resumes after each match in the original text, so inserted text is not replaced
// again. `from` must not be empty, or the search would never advance.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    std::string result;
    std::size_t start = 0;
    for (std::size_t found = text.find(from); found != std::string::npos;
         found = text.find(from, start)) {
        result.append(text, start, found - start).append(to);
        start = found + from.size();
    }
    result.append(text, start);
    return result;
}

const TechSheet* find_sheet(const std::string& lookup_key) {
    for (const TechSheet& sheet : TECH_SHEETS) {
        // Catalogue keys only get their spaces replaced, so a key must already be lower-case to
        // match.
        if (replace_all(std::string(sheet.key), " ", "-") == lookup_key) {
            return &sheet;
        }
    }
    return nullptr;
}

}  // namespace

// "FT710" becomes "ft710", then "ft-710"; "FT 710" has its hyphen after the first step and passes
// the others unchanged.
std::string tech_sheet_lookup_key(std::string_view model) {
    std::string key = replace_all(to_lower(model), " ", "-");
    key = replace_all(std::move(key), "ft710", "ft-710");
    return replace_all(std::move(key), "ic7300", "ic-7300");
}

TechSheetBox tech_sheet_box(std::string_view model) {
    const TechSheet* sheet = find_sheet(tech_sheet_lookup_key(model));
    if (sheet == nullptr) {
        return {"Fiche technique",
                "Aucune fiche intégrée pour " + std::string(model) + " pour le moment."};
    }
    std::string text;
    for (const SheetEntry& entry : sheet->entries) {
        if (!text.empty()) {
            text += '\n';
        }
        text.append(entry.name).append(" : ").append(entry.value);
    }
    return {"Fiche technique " + std::string(model), text};
}

}  // namespace quorvane
