/*
 * Lists, shows or removes the saved searches of a store, the first operand choosing the action.
 * run_searches checks the operands before it opens the store, then hands over to list, show or
 * remove, whose result becomes the exit status. search_json gives list and show the same fields,
 * to which show adds the platforms backed off. A StoreError thrown by an action is caught in
 * run_searches and becomes a message and a failed status.
 */
#include <iostream>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/duration.h"
#include "cli/listing_json.h"
#include "cli/options.h"
#include "cli/store_option.h"
#include "services/store/search_request_json.h"

namespace quorvane::cli {

namespace {

constexpr std::array OPTIONS{DB_OPTION};

nlohmann::ordered_json search_json(const SavedSearch& search) {
    // The request comes as JSON text and is parsed again so that it nests as an object; added as
    // it is, it would appear as one quoted string. last_run_at is null when the search has none,
    // so the key is there either way.
    return {
        {"name", search.name},
        {"request", nlohmann::ordered_json::parse(search_request_to_json(search.request))},
        {"every", format_duration(search.interval)},
        {"notify", search.notify},
        {"created_at", search.created_at},
        {"last_run_at", search.last_run_at ? nlohmann::ordered_json(*search.last_run_at)
                                           : nlohmann::ordered_json(nullptr)},
        {"runs", search.run_count},
        {"shown", search.shown_count},
    };
}

int list(Store& store) {
    for (const SavedSearch& search : store.searches()) {
        std::cout << json_line(search_json(search)) << '\n';
    }
    return 0;
}

int show(Store& store, const std::string& name) {
    const auto search = store.find_search(name);
    if (!search) {
        std::cerr << "quorvane-cli: no saved search named '" << name << "'\n";
        return EXIT_FAILED;
    }
    nlohmann::ordered_json object = search_json(*search);
    // Set before the loop so that a search with no platform backed off shows an empty array rather
    // than lacking the key.
    object["backed_off"] = nlohmann::ordered_json::array();
    for (const BackOff& back_off : store.backed_off(name)) {
        object["backed_off"].push_back({{"platform", back_off.platform},
                                        {"status", back_off.status},
                                        {"runs_to_skip", back_off.runs_to_skip}});
    }
    std::cout << json_line(object) << '\n';
    return 0;
}

int remove(Store& store, const std::string& name) {
    if (!store.remove_search(name)) {
        std::cerr << "quorvane-cli: no saved search named '" << name << "'\n";
        return EXIT_FAILED;
    }
    return 0;
}

int run_searches(const Options& options) {
    const auto& operands = options.positional();
    const std::string& action = operands[0];
    const bool named = action == "show" || action == "remove";
    // The parser lets through one or two operands of any text, so the pairing is checked here.
    // "show" alone is named but has one operand, and "list x" is not named but has two: both fail
    // the first test. "drop" alone passes it and fails the second.
    if (named != (operands.size() == 2) || (!named && action != "list")) {
        std::cerr << "quorvane-cli: expected list, show NAME or remove NAME\nUsage: "
                  << synopsis(SEARCHES_COMMAND) << '\n';
        return EXIT_USAGE;
    }
    const auto store = open_store(options);
    if (!store) {
        return EXIT_FAILED;
    }
    try {
        if (action == "list") {
            return list(*store);
        }
        // Just show and remove get this far, and the check above has made sure that operands[1]
        // exists.
        return action == "show" ? show(*store, operands[1]) : remove(*store, operands[1]);
    } catch (const StoreError& error) {
        std::cerr << "quorvane-cli: " << error.what() << '\n';
        return EXIT_FAILED;
    }
}

}  // namespace

const Command SEARCHES_COMMAND{
    .name = "searches",
    .summary = "list, show or remove saved searches",
    .options = OPTIONS,
    .operands = "list|show NAME|remove NAME",
    .operand_count = 1,
    .optional_operand_count = 1,
    .run = run_searches,
};

}  // namespace quorvane::cli
