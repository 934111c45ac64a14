/*
 * Runs the watched searches that are due, off the user-interface thread. The timer calls
 * check_now, which starts a worker thread; there _run_due goes through the store and collects
 * outcomes, and a queued call brings them back to this object's thread, where they become found or
 * failed signals. running_ is set and cleared on that thread only, so it needs no lock, and it
 * stays true until the outcomes are delivered, not merely until the worker ends.
 */
#include "app/background_watch.h"

#include <QDateTime>
#include <algorithm>

#include "app/qt_text.h"
#include "app/store_error_text.h"

namespace quorvane {

namespace {

// A search never run, or whose stored time cannot be parsed, is due at once. The floor outweighs a
// shorter interval: with 300 s saved, a floor of 600 s and a last run at 12:00, it is due from
// 12:10.
bool due(const SavedSearch& search, std::chrono::seconds floor) {
    if (!search.last_run_at) {
        return true;
    }
    const QDateTime last = QDateTime::fromString(to_qstring(*search.last_run_at), Qt::ISODate);
    const auto interval = std::max(search.interval, floor);
    return !last.isValid() || last.addSecs(interval.count()) <= QDateTime::currentDateTimeUtc();
}

}  // namespace

BackgroundWatch::BackgroundWatch(std::filesystem::path store_file, EngineSettings settings,
                                 std::function<bool()> busy, QObject* parent)
    : QObject(parent),
      store_file_(std::move(store_file)),
      engine_(std::move(settings)),
      busy_(std::move(busy)) {
    connect(&timer_, &QTimer::timeout, this, &BackgroundWatch::check_now);
}

BackgroundWatch::~BackgroundWatch() {
    engine_.cancel();
    // The worker uses store_file_ and engine_, so it must have ended before the members are
    // destroyed.
    if (worker_.joinable()) {
        worker_.join();
    }
}

void BackgroundWatch::start(std::chrono::milliseconds poll) {
    timer_.start(poll);
}

void BackgroundWatch::check_now() {
    if (running_ || (busy_ && busy_())) {
        return;
    }
    // Assigning to a std::thread that is still joinable terminates the program, so the previous
    // worker is joined first.
    if (worker_.joinable()) {
        worker_.join();  // finished: its outcome has been handed over
    }
    running_ = true;
    // The worker gets its own copies: the setters run on this thread.
    worker_ = std::thread([this, search = search_, floor = min_interval_] {
        std::vector<Outcome> outcomes = _run_due(search, floor);
        // Dropped unharmed when the watch is gone by the time the event loop gets to it.
        QMetaObject::invokeMethod(
            this,
            [this, outcomes = std::move(outcomes)] {
                running_ = false;
                for (const Outcome& outcome : outcomes) {
                    if (!outcome.failure.isEmpty()) {
                        emit failed(outcome.search, outcome.failure);
                    } else if (!outcome.events.empty()) {
                        emit found(outcome.search, outcome.events);
                    }
                }
            },
            Qt::QueuedConnection);
    });
}

std::vector<BackgroundWatch::Outcome> BackgroundWatch::_run_due(
    const SearchFunction& search_function, std::chrono::seconds floor) {
    std::vector<Outcome> outcomes;
    try {
        Store store(store_file_);  // this thread's own connection
        for (const SavedSearch& search : store.searches()) {
            if (!search.notify || !due(search, floor)) {
                continue;
            }
            Outcome outcome{to_qstring(search.name), {}, {}};
            try {
                WatchRunHooks hooks;
                hooks.search = search_function;
                const WatchRunResult result =
                    run_saved_search(store, engine_, search.name, search.request, hooks);
                // A stopped run ends the whole pass: this search reports nothing, but the outcomes
                // gathered before it are still returned.
                if (result.outcome == WatchRunOutcome::stopped) {
                    break;
                }
                if (result.outcome == WatchRunOutcome::all_failed) {
                    outcome.failure = QStringLiteral("aucune plateforme n'a répondu");
                } else if (!result.record.first_run) {
                    outcome.events = result.record.events;
                }
            } catch (const StoreError& error) {
                // A store error here costs only this search; the loop goes on with the next.
                outcome.failure = to_qstring(store_error_text(error.failure()));
            }
            outcomes.push_back(std::move(outcome));
        }
    } catch (const StoreError& error) {
        // Opening the store or listing its searches failed, so there is no search to name and the
        // name stays empty.
        outcomes.push_back({QString(), {}, to_qstring(store_error_text(error.failure()))});
    }
    return outcomes;
}

}  // namespace quorvane
