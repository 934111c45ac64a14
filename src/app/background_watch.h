#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "services/engine/search_engine.h"
#include "services/store/watch_run.h"

namespace quorvane {

// The saved searches that watch, run at their interval while the program runs: on a worker
// thread with its own engine and its own connection to the store, one pass at a time, never
// while `busy()` (a search of the window) says so. Everything but the worker runs on the
// user-interface thread.
class BackgroundWatch : public QObject {
    Q_OBJECT

  public:
    using SearchFunction = decltype(WatchRunHooks::search);

    // Live platforms are asked at most this often by one watched search.
    static constexpr std::chrono::seconds MIN_INTERVAL{10 * 60};

    BackgroundWatch(std::filesystem::path store_file, EngineSettings settings,
                    std::function<bool()> busy, QObject* parent = nullptr);
    // Cancels the worker's engine and waits for it.
    ~BackgroundWatch() override;
    BackgroundWatch(const BackgroundWatch&) = delete;
    BackgroundWatch& operator=(const BackgroundWatch&) = delete;

    // Looks for due searches every `poll`.
    void start(std::chrono::milliseconds poll);
    // Starts a pass over the due searches unless one runs or the window is busy.
    void check_now();
    bool running() const { return running_; }

    // For tests: the worker's search and the shortest interval (MIN_INTERVAL by default).
    void set_search_function(SearchFunction search) { search_ = std::move(search); }
    void set_min_interval(std::chrono::seconds floor) { min_interval_ = floor; }

  signals:
    // A watched search found new ads or price drops (never its first run, the starting point).
    void found(const QString& search, const std::vector<AdEvent>& events);
    // A watched search could not run; `message` is for the user.
    void failed(const QString& search, const QString& message);

  private:
    struct Outcome {
        QString search;
        std::vector<AdEvent> events;
        QString failure;
    };
    std::vector<Outcome> _run_due(const SearchFunction& search, std::chrono::seconds floor);

    std::filesystem::path store_file_;
    SearchEngine engine_;
    std::function<bool()> busy_;
    SearchFunction search_;
    std::chrono::seconds min_interval_ = MIN_INTERVAL;
    QTimer timer_;
    bool running_ = false;
    std::thread worker_;
};

}  // namespace quorvane
