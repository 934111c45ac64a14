/*
 * Runs a saved search again and again, records its runs in the store and reports the events that
 * come out of them. run_watch first settles the options, the shortest interval and the saved
 * search, then loops: run_once does one pass, and its outcome decides between leaving and waiting
 * for the next. A stop acts in two places, cancelling the engine during a search and cutting short
 * the wait between runs. The order in which run_watch makes its objects matters, because the stop
 * action refers to the engine.
 */
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>

#include "cli/commands.h"
#include "cli/common_options.h"
#include "cli/duration.h"
#include "cli/event_output.h"
#include "cli/filters.h"
#include "cli/listing_formats.h"
#include "cli/listing_json.h"
#include "cli/notify_command.h"
#include "cli/options.h"
#include "cli/platform_failures.h"
#include "cli/stop_request.h"
#include "cli/store_option.h"
#include "cli/terminal_text.h"

namespace quorvane::cli {

namespace {

constexpr std::array OPTIONS{
    QUERY_OPTION,
    BRAND_OPTION,
    ZONE_OPTION,
    PLATFORM_FILTER_OPTION,
    TYPE_OPTION,
    PRICE_MIN_OPTION,
    PRICE_MAX_OPTION,
    EXCLUDE_OPTION,
    PROXY_OPTION,
    CA_BUNDLE_OPTION,
    OptionSpec{"name", "NAME", ValueKind::text,
               "the saved search, made on its first run from the filters given (default: a "
               "name made of those filters)"},
    OptionSpec{"every", "DURATION", ValueKind::duration,
               "time between runs (default 30m, at least 10m), give or take 10 %"},
    OptionSpec{"once", "", ValueKind::flag, "run once, then exit"},
    OptionSpec{"include-existing", "", ValueKind::flag,
               "let the first run of a new saved search print its ads too"},
    DB_OPTION,
    OptionSpec{"format", "FORMAT", ValueKind::format,
               "events as JSON lines (the default: the listing's fields, \"event\" and for a "
               "drop \"previous_price\"), as CSV like search, or as a table per run"},
    OptionSpec{"notify-command", "PROGRAM [ARG...]", ValueKind::program,
               "last option: run PROGRAM (no shell) for each event, the event as JSON on its "
               "standard input"},
};

// Live platforms are asked at most this often by one watch.
constexpr std::chrono::seconds MIN_INTERVAL{10 * 60};
// Lowers MIN_INTERVAL, for tests against the local fake web only.
constexpr const char* MIN_INTERVAL_VARIABLE = "QUORVANE_WATCH_MIN_INTERVAL";
// Each wait is the interval give or take this share, so that watches do not fall into step.
constexpr double JITTER = 0.10;

// What one watch runs with. The request and the interval start from the command line or the
// defaults, and settle_saved_search may replace them with those of the saved search.
struct Watch {
    std::string name;
    SearchRequest request;
    std::chrono::seconds interval = DEFAULT_WATCH_INTERVAL;
    bool once = false;
    bool include_existing = false;
    std::string format;
    std::vector<std::string> notify_command;
};

// all_failed and store_failed end the watch only with --once, while output_failed and stopped end
// it in either case. done also covers a run in which no platform was left to ask.
enum class RunOutcome { done, all_failed, store_failed, output_failed, stopped };

// Without the variable the built-in minimum holds. A value that does not parse, or is under one
// second, gives nullopt after a message rather than falling back to that minimum.
std::optional<std::chrono::seconds> min_interval() {
    const char* lowered = std::getenv(MIN_INTERVAL_VARIABLE);
    if (lowered == nullptr) {
        return MIN_INTERVAL;
    }
    const auto parsed = parse_duration(lowered);
    if (!parsed || *parsed < std::chrono::seconds(1)) {
        std::cerr << "quorvane-cli: " << MIN_INTERVAL_VARIABLE << " needs a duration such as 10s\n";
        return std::nullopt;
    }
    return parsed;
}

// A readable name for a search given no --name: its filters that are not the defaults.
std::string default_name(const SearchRequest& request) {
    // The store finds a search by its name, so a change to this wording makes a watch without
    // --name look for another saved search than before.
    const SearchRequest defaults;
    std::vector<std::string> parts;
    const auto add_if_set = [&parts](const std::string& value, const std::string& fallback) {
        if (value != fallback) {
            parts.push_back(value);
        }
    };
    add_if_set(request.query, defaults.query);
    add_if_set(request.brand, defaults.brand);
    add_if_set(request.type, defaults.type);
    add_if_set(request.zone, defaults.zone);
    add_if_set(request.platform, defaults.platform);
    // A bound that is not given leaves its side of the dash empty: 100 to 500 gives "100-500 €",
    // and a minimum of 100 alone gives "100- €".
    if (request.price_min || request.price_max) {
        parts.push_back((request.price_min ? std::to_string(*request.price_min) : "") + "-" +
                        (request.price_max ? std::to_string(*request.price_max) : "") + " €");
    }
    std::string excluded;
    for (const std::string& word : request.exclude) {
        // The words a and b give "sans a,b".
        excluded += (excluded.empty() ? "sans " : ",") + word;
    }
    add_if_set(excluded, "");
    std::string name;
    for (const std::string& part : parts) {
        name += (name.empty() ? "" : " · ") + part;
    }
    return name.empty() ? "Toutes les annonces" : name;
}

// Runs the notify command for each event, until a stop is asked for.
void notify(const Watch& watch, const std::vector<AdEvent>& events, const StopRequest& stop) {
    for (const AdEvent& event : events) {
        // Looked at before each event, so a stop starts no further program, though it does not
        // interrupt one already running here.
        if (stop.requested()) {
            return;
        }
        // A failure is reported and the next event still gets its turn. It does not change the
        // outcome of the run, which the store has already recorded.
        const std::string failure =
            run_notify_command(watch.notify_command, json_line(event_json(event)) + "\n");
        if (!failure.empty()) {
            std::cerr << "quorvane-cli: watch: --notify-command failed: " << terminal_safe(failure)
                      << '\n';
        }
    }
}

// One pass: leave out the platforms backed off, search the others, then record the run. A stop
// noticed during the search returns without recording anything, while a search that throws or gets
// no answer is recorded as a failed run. A StoreError is not caught here but goes up to run_watch.
RunOutcome run_once(const Watch& watch, Store& store, SearchEngine& engine, EventWriter& writer,
                    const StopRequest& stop) {
    PlatformAnswers answers;
    std::vector<std::string> asked =
        SearchEngine::_platforms_for(watch.request.platform, watch.request.zone);
    for (const BackOff& back_off : store.backed_off(watch.name)) {
        // A back-off for a platform this request does not ask erases nothing, so it is neither
        // reported nor counted as skipped.
        if (std::erase(asked, back_off.platform) > 0) {
            answers.skipped.push_back(back_off.platform);
            std::cerr << "quorvane-cli: watch: " << back_off.platform << " skipped after HTTP "
                      << back_off.status << ", for " << back_off.runs_to_skip
                      << " run(s) including this one\n";
        }
    }
    // Nothing is left to ask, for instance when the one platform chosen is backed off. The store
    // still hears of the run and its skipped platforms, and the outcome is done, so --once exits
    // with 0.
    if (asked.empty()) {
        store.record_failed_run(watch.name, answers);
        return RunOutcome::done;
    }

    std::vector<Listing> listings;
    try {
        listings = engine.search(watch.request, answers.skipped);
    } catch (const std::exception& error) {
        // A cancelled search may end in an exception; after a stop it is not reported or recorded
        // as a failure.
        if (stop.requested()) {
            return RunOutcome::stopped;
        }
        std::cerr << "quorvane-cli: watch: the search failed: " << terminal_safe(error.what())
                  << '\n';
        store.record_failed_run(watch.name, answers);
        return RunOutcome::all_failed;
    }
    if (stop.requested()) {
        return RunOutcome::stopped;  // a cancelled search proves nothing about the ads
    }
    for (const std::string& line : engine.errors_snapshot()) {
        std::cerr << terminal_safe(line) << '\n';
    }
    // Filled in before the two ways of recording below, as both pass the answers to the store.
    answers.page_statuses = engine.page_statuses_snapshot();
    if (every_platform_failed(engine)) {
        std::cerr << "quorvane-cli: watch: every platform failed\n";
        store.record_failed_run(watch.name, answers);
        return RunOutcome::all_failed;
    }

    bool written = true;
    // The events are written from within record_run, so that keeping the run depends on the
    // output: when stdout fails, the callback returns false and the run counts as not kept.
    const RunRecord record =
        store.record_run(watch.name, listings, answers, Shown::mark, [&](const RunRecord& run) {
            // Returning true without writing keeps the run, so its ads become the starting point
            // without being printed.
            if (run.first_run && !watch.include_existing) {
                return true;
            }
            writer.write(run.events);
            written = static_cast<bool>(std::cout);
            return written;
        });
    if (!written) {
        std::cerr << "quorvane-cli: watch: cannot write the events; this run is not kept\n";
        return RunOutcome::output_failed;
    }
    // The notify command follows the same rule as the output: a first run that prints no events
    // sends none to it either.
    if (record.first_run && !watch.include_existing) {
        std::cerr << "quorvane-cli: watch: first run of '" << watch.name
                  << "': " << record.events.size() << " ad(s) kept as the starting point\n";
    } else if (!watch.notify_command.empty()) {
        notify(watch, record.events, stop);
    }
    return RunOutcome::done;
}

std::chrono::milliseconds next_wait(const Watch& watch, std::chrono::seconds floor,
                                    std::mt19937& random) {
    // The factor lies between 0.9 and 1.1, so an interval of 30 minutes gives a wait of 27 to 33
    // minutes.
    std::uniform_real_distribution<double> factor(1.0 - JITTER, 1.0 + JITTER);
    const auto jittered = std::chrono::milliseconds(static_cast<std::int64_t>(
        1000.0 * static_cast<double>(watch.interval.count()) * factor(random)));
    // Jitter must not undercut the minimum: with interval and floor both at 10 minutes, a factor
    // of 0.95 gives 9.5 minutes, which is raised to 10.
    return std::max<std::chrono::milliseconds>(jittered, floor);
}

// Makes or finds the saved search of the watch; a status to exit with when that fails.
std::optional<int> settle_saved_search(Watch& watch, Store& store, const Options& options,
                                       std::chrono::seconds floor) {
    const auto saved = store.find_search(watch.name);
    if (!saved) {
        SavedSearch search;
        search.name = watch.name;
        search.request = watch.request;
        search.interval = watch.interval;
        search.notify = true;
        store.save_search(search);
        return std::nullopt;
    }
    // Without this test, filters that differ from the saved ones would be dropped silently by the
    // assignment below. With no filters given there is nothing to compare, and the saved ones are
    // used.
    if (has_filters(options) && saved->request != watch.request) {
        std::cerr << "quorvane-cli: the saved search '" << watch.name
                  << "' has other filters; watch it without filters, or choose another --name\n";
        return EXIT_USAGE;
    }
    watch.request = saved->request;
    if (!options.has("every")) {
        // The saved interval may be below the floor that holds now: 5 minutes saved with a floor
        // of 10 makes this watch wait about 10, while the store keeps the 5.
        watch.interval = std::max(saved->interval, floor);
    } else if (saved->interval != watch.interval) {
        // Starts from a copy of the saved search so that saving it changes the interval and
        // nothing else.
        SavedSearch changed = *saved;
        changed.interval = watch.interval;
        store.save_search(changed);
    }
    return std::nullopt;
}

int run_watch(const Options& options) {
    Watch watch;
    watch.request = filters_from(options);
    watch.name = options.value_or("name", default_name(watch.request));
    watch.once = options.has("once");
    watch.include_existing = options.has("include-existing");
    watch.format = options.value_or("format", DEFAULT_LISTING_FORMAT);
    watch.notify_command = options.program();
    const auto floor = min_interval();
    if (!floor) {
        return EXIT_USAGE;
    }
    if (options.has("every")) {
        // Relies on Options::parse having refused a value that is no duration, since the result is
        // dereferenced without a test.
        watch.interval = *parse_duration(options.value_or("every", ""));
        if (watch.interval < *floor) {
            std::cerr << "quorvane-cli: --every must be at least " << format_duration(*floor)
                      << " between runs\nUsage: " << synopsis(WATCH_COMMAND) << '\n';
            return EXIT_USAGE;
        }
    }

    StopRequest stop;  // before any other thread
    const auto store = open_store(options);
    if (!store) {
        return EXIT_FAILED;
    }
    try {
        if (const auto status = settle_saved_search(watch, *store, options, *floor)) {
            return *status;
        }
    } catch (const StoreError& error) {
        std::cerr << "quorvane-cli: " << error.what() << '\n';
        return EXIT_FAILED;
    }

    SearchEngine engine(engine_settings_of(options));
    // Without this action, a stop during a search would take effect only after the search had
    // ended by itself.
    stop.on_stop([&engine] { engine.cancel(); });
    // Before the engine goes, whatever way the watch ends.
    const struct ForgetEngine {
        StopRequest& stop;
        // Locals are destroyed in reverse order, so this object has to stay below the engine, and
        // the stop object above both.
        ~ForgetEngine() { stop.on_stop({}); }
    } forget_engine{stop};
    EventWriter writer(std::cout, watch.format);
    std::mt19937 random{std::random_device{}()};
    for (;;) {
        RunOutcome outcome = RunOutcome::done;
        try {
            outcome = run_once(watch, *store, engine, writer, stop);
        } catch (const StoreError& error) {
            std::cerr << "quorvane-cli: watch: " << error.what() << '\n';
            // A repeating watch goes on after a store error and tries again at the next run.
            outcome = RunOutcome::store_failed;
        }
        // Tested before the stop, so lost output gives a failed status even when a stop came as
        // well.
        if (outcome == RunOutcome::output_failed) {
            return EXIT_FAILED;
        }
        // A stop may also come after the search, for example while events are being notified; the
        // outcome is then still done, so the request itself is looked at too.
        if (outcome == RunOutcome::stopped || stop.requested()) {
            return 0;
        }
        if (watch.once) {
            return outcome == RunOutcome::all_failed     ? EXIT_EVERY_PLATFORM_FAILED
                   : outcome == RunOutcome::store_failed ? EXIT_FAILED
                                                         : 0;
        }
        // Waiting on the stop object rather than sleeping lets a signal end a long interval at
        // once.
        if (stop.wait_for(next_wait(watch, *floor, random))) {
            return 0;
        }
    }
}

}  // namespace

const Command WATCH_COMMAND{
    .name = "watch",
    .summary = "run a saved search now and at intervals; new ads and price drops on stdout",
    .options = OPTIONS,
    .ends_with_every_platform_failed = true,
    .run = run_watch,
};

}  // namespace quorvane::cli
