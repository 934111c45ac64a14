// Harvesting time against the size of a results page: it should grow close to linearly.

#include <benchmark/benchmark.h>

#include <climits>
#include <string>

#include "generated_pages.h"
#include "services/engine/search_engine.h"

namespace {

using namespace quorvane::bench;

constexpr const char* BASE_URL = "https://www.ebay.fr/sch/i.html?_nkw=yaesu&_sop=12";

// A results page as the platforms write them: one block per ad, with a picture link, a title
// link, a description and a price, about 400 bytes each.
std::string listing_page(int ads) {
    std::string html = "<!DOCTYPE html><html><head><title>Résultats</title></head><body><ul>";
    for (int i = 0; i < ads; ++i) {
        const std::string id = std::to_string(100000 + i);
        html += "<li class=\"s-item\"><div class=\"s-item__image\"><a href=\"/itm/" + id +
                "?hash=item" + id + "\"><img src=\"https://i.ebayimg.com/" + id +
                ".jpg\" alt=\"\"></a></div><div class=\"s-item__info\"><a href=\"/itm/" + id +
                "\"><span>Yaesu FT-" + std::to_string(i % 1000) +
                " transceiver HF complet, très bon état</span></a><div class=\"s-item__sub\">"
                "Occasion · Particulier · Livraison gratuite</div><span class=\"s-item__price\">" +
                std::to_string(100 + i % 900) + " €</span></div></li>\n";
    }
    return html + "</ul></body></html>";
}

void harvest(benchmark::State& state, const std::string& html, const std::string& terms = "yaesu") {
    std::size_t listings = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Parsed anew each time: the document keeps element texts once computed.
        auto soup = std::make_unique<quorvane::HtmlDocument>(html);
        state.ResumeTiming();
        listings = quorvane::SearchEngine::_extract_from_soup(
                       {"eBay", terms, "Monde", "Toutes", "Tous", INT_MAX}, BASE_URL, *soup)
                       .size();
        state.PauseTiming();
        soup.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(html.size());
    state.counters["listings"] = static_cast<double>(listings);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * html.size()));
}

void BM_ExtractListingPage(benchmark::State& state) {
    harvest(state, listing_page(static_cast<int>(state.range(0))));
}

void BM_ExtractFlatPageWithoutPrices(benchmark::State& state) {
    harvest(state, flat_page_without_prices(static_cast<int>(state.range(0))));
}

// Terms that match nothing, so every link is rejected after its price is found.
void BM_ExtractFlatPageWithOnePrice(benchmark::State& state) {
    harvest(state, flat_page_with_one_price(static_cast<int>(state.range(0))), "kenwood");
}

void BM_ExtractUncuttablePageWithOnePrice(benchmark::State& state) {
    harvest(state, uncuttable_page_with_one_price(static_cast<int>(state.range(0))), "kenwood");
}

}  // namespace

BENCHMARK(BM_ExtractListingPage)
    ->RangeMultiplier(2)
    ->Range(625, 5000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractFlatPageWithoutPrices)
    ->RangeMultiplier(2)
    ->Range(625, 5000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractFlatPageWithOnePrice)
    ->RangeMultiplier(2)
    ->Range(625, 5000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExtractUncuttablePageWithOnePrice)
    ->RangeMultiplier(2)
    ->Range(625, 5000)
    ->Unit(benchmark::kMillisecond);
