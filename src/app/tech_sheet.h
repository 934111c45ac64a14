#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// The information box that answers "Fiche technique" for one model cell.
struct TechSheetBox {
    std::string title;
    std::string text;
};

// The key under which a model cell is looked up: lower-cased, spaces as "-", then "ft710"
// written "ft-710" and "ic7300" written "ic-7300" wherever they occur.
std::string tech_sheet_lookup_key(std::string_view model);

// The sheet of the model as "{entry} : {value}" lines, or the not-found text.
TechSheetBox tech_sheet_box(std::string_view model);

}  // namespace quorvane
