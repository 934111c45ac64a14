/*
 * Prints the price observations of the store as JSON lines, CSV or a table. They are all read
 * before the first byte is written, so a store that fails leaves standard output empty and the
 * message goes to standard error. The three formats show the same seven values in the same order,
 * and the order in which the store returns the rows is kept.
 */
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/listing_formats.h"
#include "cli/listing_json.h"
#include "cli/options.h"
#include "cli/store_option.h"

namespace quorvane::cli {

namespace {

constexpr std::array OPTIONS{
    OptionSpec{"model", "M", ValueKind::text,
               "only the prices of this model (compared without case, by Unicode rules)"},
    DB_OPTION,
    OptionSpec{"format", "FORMAT", ValueKind::format,
               "JSON lines (the default), CSV like search, or an aligned table"},
};

// One order for the CSV header, the CSV cells and the JSON keys; a field moved here must move in
// the cells below too.
constexpr std::array<std::string_view, 7> FIELDS{
    "observed_at", "price", "model", "brand", "title", "platform", "url",
};
// Table headings, in the same order as FIELDS.
constexpr std::array<std::string_view, 7> HEADINGS{
    "Vu le", "Prix", "Modèle", "Marque", "Titre", "Origine", "Lien",
};

int run_history(const Options& options) {
    const std::string format = options.value_or("format", DEFAULT_LISTING_FORMAT);
    const auto store = open_store(options);
    if (!store) {
        return EXIT_FAILED;
    }
    // Declared outside the try block because the output below uses it.
    std::vector<PriceObservation> observations;
    try {
        // Without --model the store gets nullopt, not an empty text, so no model filter is asked
        // for.
        observations = store->history(
            options.has("model") ? std::optional(options.value_or("model", "")) : std::nullopt);
    } catch (const StoreError& error) {
        std::cerr << "quorvane-cli: " << error.what() << '\n';
        return EXIT_FAILED;
    }
    if (format == "table") {
        std::vector<std::vector<std::string>> rows{{HEADINGS.begin(), HEADINGS.end()}};
        for (const PriceObservation& o : observations) {
            rows.push_back({o.observed_at, std::to_string(o.price) + " €", o.model, o.brand,
                            o.title, o.platform, o.url});
        }
        write_padded_rows(std::cout, std::move(rows));
    } else if (format == "csv") {
        // The mark and the header are written even when there are no observations.
        std::cout << UTF8_BOM;
        write_csv_record(std::cout, FIELDS);
        for (const PriceObservation& o : observations) {
            // The cells are views, so the text of the price needs a variable that lives until the
            // record is written.
            const std::string price = std::to_string(o.price);
            const std::array<std::string_view, FIELDS.size()> cells{
                o.observed_at, price, o.model, o.brand, o.title, o.platform, o.url};
            write_csv_record(std::cout, cells);
        }
    } else {
        for (const PriceObservation& o : observations) {
            // The price stays a number here, while the table shows it as text with its currency
            // sign.
            const nlohmann::ordered_json line = {
                {FIELDS[0], o.observed_at}, {FIELDS[1], o.price}, {FIELDS[2], o.model},
                {FIELDS[3], o.brand},       {FIELDS[4], o.title}, {FIELDS[5], o.platform},
                {FIELDS[6], o.url},
            };
            std::cout << json_line(line) << '\n';
        }
    }
    return 0;
}

}  // namespace

const Command HISTORY_COMMAND{
    .name = "history",
    .summary = "the prices seen in the store, newest first",
    .options = OPTIONS,
    .run = run_history,
};

}  // namespace quorvane::cli
