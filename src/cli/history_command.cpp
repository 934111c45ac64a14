#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/listing_formats.h"
#include "cli/listing_json.h"
#include "cli/options.h"
#include "cli/store_option.h"

namespace quorvane::cli {

namespace {

constexpr std::string_view SYNOPSIS = "history [--model M] [--db FILE] [--format jsonl|table]";

}  // namespace

int run_history(std::span<const std::string> args) {
    const auto options = Options::parse(args, {"model", "db", "format"}, 0);
    if (!options) {
        return usage(SYNOPSIS);
    }
    const std::string format = options->value_or("format", "jsonl");
    if (format != "jsonl" && format != "table") {
        return usage(SYNOPSIS);
    }
    const auto store = open_store(*options);
    if (!store) {
        return EXIT_FAILED;
    }
    std::vector<PriceObservation> observations;
    try {
        observations = store->history(
            options->has("model") ? std::optional(options->value_or("model", "")) : std::nullopt);
    } catch (const StoreError& error) {
        std::cerr << "quorvane-cli: " << error.what() << '\n';
        return EXIT_FAILED;
    }
    if (format == "table") {
        std::vector<std::vector<std::string>> rows{
            {"Vu le", "Prix", "Modèle", "Marque", "Titre", "Origine", "Lien"}};
        for (const PriceObservation& o : observations) {
            rows.push_back({o.observed_at, std::to_string(o.price) + " €", o.model, o.brand,
                            o.title, o.platform, o.url});
        }
        write_padded_rows(std::cout, rows);
    } else {
        for (const PriceObservation& o : observations) {
            const nlohmann::ordered_json line = {
                {"observed_at", o.observed_at},
                {"price", o.price},
                {"model", o.model},
                {"brand", o.brand},
                {"title", o.title},
                {"platform", o.platform},
                {"url", o.url},
            };
            std::cout << json_line(line) << '\n';
        }
    }
    std::cout.flush();
    if (!std::cout) {
        std::cerr << "quorvane-cli: cannot write the history\n";
        return EXIT_FAILED;
    }
    return 0;
}

}  // namespace quorvane::cli
