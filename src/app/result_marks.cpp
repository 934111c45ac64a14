/*
 * Turns listings into table rows and adds what the store knows about each ad. Two lookup maps are
 * built first, events by ad URL and medians by model key; then each listing is turned into a row
 * and checked against both. The maps point into the caller's vectors and live only for the call.
 */
#include "app/result_marks.h"

#include "services/text/classify.h"

namespace quorvane {

namespace {

constexpr std::size_t TITLE = 0;
constexpr std::size_t PRICE = 4;

}  // namespace

std::string price_text(std::int64_t price, const std::string& currency) {
    return std::to_string(price) + " " + currency;
}

MarkedRows marked_rows(const std::vector<Listing>& listings, const std::vector<AdEvent>& events,
                       const std::vector<ModelPrice>& model_prices, const DealSettings& deals) {
    std::map<std::string, const AdEvent*> event_of;
    for (const AdEvent& event : events) {
        // emplace keeps the first event of a URL and ignores later ones.
        event_of.emplace(event.listing.url, &event);
    }
    std::map<std::string, const ModelPrice*> median_of;
    for (const ModelPrice& model : model_prices) {
        // A model with too few ads gets no entry, hence neither a deal mark nor a tooltip.
        if (model.ad_count >= deals.min_ads) {
            median_of.emplace(model_key(model.model), &model);
        }
    }

    MarkedRows marked;
    marked.rows.reserve(listings.size());
    for (const Listing& listing : listings) {
        ResultRow row = listing.as_row();
        if (const auto found = event_of.find(listing.url); found != event_of.end()) {
            const AdEvent& event = *found->second;
            if (event.kind == AdEventKind::new_ad) {
                row[TITLE] = std::string(NEW_BADGE) + row[TITLE];
            } else {
                row[PRICE] +=
                    " (au lieu de " + price_text(event.previous_price, listing.currency) + ")";
            }
        }
        const auto model =
            listing.model.empty() ? median_of.end() : median_of.find(model_key(listing.model));
        if (model != median_of.end() && listing.price > 0) {
            const ModelPrice& median = *model->second;
            // With a ratio of 0.8 and a median of 500, a price of 400 is marked and 401 is not.
            if (static_cast<double>(listing.price) <=
                deals.ratio * static_cast<double>(median.median_price)) {
                row[PRICE] += DEAL_MARK;
            }
            // Stored for each price that was compared, deal or not.
            marked.price_tooltips.emplace(
                listing.url, "Prix médian de " + median.model + " : " +
                                 price_text(median.median_price, listing.currency) + " sur " +
                                 std::to_string(median.ad_count) + " annonces");
        }
        marked.rows.push_back(std::move(row));
    }
    return marked;
}

}  // namespace quorvane
