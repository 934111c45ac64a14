/*
 * Runs one search on a worker thread while the calling thread polls the engine's statuses and
 * shows the changes. Once the worker is done, the listings are written first, then the engine's
 * error lines, and the exit status tells a thrown failure from a search in which every platform
 * failed. The results and the failure text are plain variables shared by both threads: the worker
 * fills them, and the calling thread must not read them before the join.
 */
#include <algorithm>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/filters.h"
#include "cli/listing_formats.h"
#include "cli/options.h"
#include "cli/platform_failures.h"
#include "cli/terminal_text.h"
#include "services/engine/search_engine.h"

namespace quorvane::cli {

namespace {

constexpr std::array OPTIONS{
    QUERY_OPTION,  BRAND_OPTION,     ZONE_OPTION,      PLATFORM_FILTER_OPTION,
    TYPE_OPTION,   PRICE_MIN_OPTION, PRICE_MAX_OPTION, EXCLUDE_OPTION,
    FORMAT_OPTION, PROXY_OPTION,     CA_BUNDLE_OPTION,
};
constexpr auto STATUS_POLL_INTERVAL = std::chrono::milliseconds(100);

// Writes "platform: status" to stderr for every entry new or changed since `shown`. Statuses
// and error lines may quote what a server sent, so they are made safe for the terminal.
void show_changed_statuses(const StatusEntries& now, StatusEntries& shown) {
    for (const auto& entry : now) {
        // Platform and status are compared together, so a platform is printed again when its
        // status text changes and stays silent while it does not.
        const auto same = std::find(shown.begin(), shown.end(), entry);
        if (same != shown.end()) {
            continue;
        }
        std::cerr << terminal_safe(entry.first + ": " + entry.second) << '\n';
    }
    shown = now;
}

int run_search(const Options& options) {
    const SearchRequest filters = filters_from(options);
    SearchEngine engine(engine_settings_of(options));
    std::vector<Listing> results;
    std::string failure;
    std::atomic<bool> done = false;
    std::jthread worker([&] {
        // An exception that left the thread's function would end the whole program, so its text is
        // carried to the calling thread instead.
        try {
            results = engine.search(filters);
        } catch (const std::exception& error) {
            failure = error.what();
        }
        // Set after success and failure alike, since the polling loop has no other way to end.
        done = true;
    });
    StatusEntries shown;
    while (!done) {
        show_changed_statuses(engine.status_snapshot(), shown);
        std::this_thread::sleep_for(STATUS_POLL_INTERVAL);
    }
    worker.join();
    // Shows what changed between the last poll and the end of the search.
    show_changed_statuses(engine.status_snapshot(), shown);
    if (!failure.empty()) {
        std::cerr << "quorvane-cli: search failed: " << terminal_safe(failure) << '\n';
        return EXIT_FAILED;
    }

    write_listings(std::cout, options.value_or("format", DEFAULT_LISTING_FORMAT), results);
    for (const std::string& line : engine.errors_snapshot()) {
        std::cerr << terminal_safe(line) << '\n';
    }
    if (every_platform_failed(engine)) {
        std::cerr << "quorvane-cli: every platform failed\n";
        return EXIT_EVERY_PLATFORM_FAILED;
    }
    return 0;
}

}  // namespace

const Command SEARCH_COMMAND{
    .name = "search",
    .summary = "search the platforms; listings on stdout, statuses and errors on stderr",
    .options = OPTIONS,
    .ends_with_every_platform_failed = true,
    .run = run_search,
};

}  // namespace quorvane::cli
