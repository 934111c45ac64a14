#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "cli/commands.h"
#include "cli/filters.h"
#include "cli/listing_formats.h"
#include "cli/listing_json.h"
#include "cli/options.h"
#include "services/engine/search_engine.h"

namespace quorvane::cli {

namespace {

constexpr std::string_view SYNOPSIS =
    "search [--query Q] [--brand B] [--zone Z] [--platform P] [--type T] [--price-min N] "
    "[--price-max N] [--format jsonl|csv|table] [--proxy URL] [--ca-bundle FILE]";
constexpr auto STATUS_POLL_INTERVAL = std::chrono::milliseconds(100);

// Writes "platform: status" to stderr for every entry new or changed since `shown`.
void show_changed_statuses(const StatusEntries& now, StatusEntries& shown) {
    for (const auto& entry : now) {
        const auto same = std::find(shown.begin(), shown.end(), entry);
        if (same != shown.end()) {
            continue;
        }
        std::cerr << entry.first << ": " << entry.second << '\n';
    }
    shown = now;
}

}  // namespace

int run_search(std::span<const std::string> args) {
    const auto options = Options::parse(args,
                                        {"query", "brand", "zone", "platform", "type", "price-min",
                                         "price-max", "format", "proxy", "ca-bundle"},
                                        0);
    if (!options) {
        return usage(SYNOPSIS);
    }
    const auto filters = filters_from(*options);
    const std::string format = options->value_or("format", "jsonl");
    if (!filters || (format != "jsonl" && format != "csv" && format != "table")) {
        return usage(SYNOPSIS);
    }

    EngineSettings settings;
    settings.http.proxy = options->value_or("proxy", "");
    settings.http.ca_bundle = options->value_or("ca-bundle", "");
    SearchEngine engine(settings);
    std::vector<Listing> results;
    std::string failure;
    std::atomic<bool> done = false;
    std::jthread worker([&] {
        try {
            results = engine.search(*filters);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        done = true;
    });
    StatusEntries shown;
    while (!done) {
        show_changed_statuses(engine.status_snapshot(), shown);
        std::this_thread::sleep_for(STATUS_POLL_INTERVAL);
    }
    worker.join();
    show_changed_statuses(engine.status_snapshot(), shown);
    if (!failure.empty()) {
        std::cerr << "quorvane-cli: search failed: " << failure << '\n';
        return EXIT_FAILED;
    }

    if (format == "csv") {
        write_csv(std::cout, results);
    } else if (format == "table") {
        write_table(std::cout, results);
    } else {
        for (const Listing& listing : results) {
            std::cout << json_line(listing_json(listing)) << '\n';
        }
    }
    for (const std::string& line : engine.errors_snapshot()) {
        std::cerr << line << '\n';
    }
    return 0;
}

}  // namespace quorvane::cli
