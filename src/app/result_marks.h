#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/results_model.h"
#include "models/listing.h"
#include "services/store/store.h"

namespace quorvane {

// When an ad counts as a good deal: its model has at least `min_ads` distinct priced ads in
// the store, and the ad costs at most `ratio` of their median.
struct DealSettings {
    std::int64_t min_ads = 5;
    double ratio = 0.8;
};

inline constexpr std::string_view NEW_BADGE = "Nouveau · ";
inline constexpr std::string_view DEAL_MARK = " · Bonne affaire";

// The table rows of `listings` with what the store knows about them: « Nouveau » before the
// title of an ad the run found new, the old price beside the new one of a price drop, and the
// deal mark on the price of a cheap ad. `tooltips` gets, by ad URL, the median its price was
// compared with.
struct MarkedRows {
    std::vector<ResultRow> rows;
    std::map<std::string, std::string> price_tooltips;
};
MarkedRows marked_rows(const std::vector<Listing>& listings, const std::vector<AdEvent>& events,
                       const std::vector<ModelPrice>& model_prices, const DealSettings& deals);

// "450 €" for a listing's price in its currency.
std::string price_text(std::int64_t price, const std::string& currency);

}  // namespace quorvane
