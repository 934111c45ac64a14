#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <thread>
#include <vector>

#include "app/search_outcome.h"
#include "models/listing.h"
#include "services/concurrency/blocking_queue.h"
#include "services/engine/search_engine.h"

class QWidget;

namespace quorvane {

class ProgressWindow;

// One search at a time, run without freezing the window: the engine's search on a worker
// thread, its outcome handed back through a queue that the user-interface thread polls, and
// the progress window above the owner while it runs. Everything but the worker runs on the
// user-interface thread.
class SearchRun : public QObject {
    Q_OBJECT

  public:
    // What the worker calls to search; the default is SearchEngine::search.
    using SearchFunction = std::function<std::vector<Listing>(SearchEngine&, const SearchRequest&)>;

    // The progress window opens above `owner`, which outlives the run.
    SearchRun(SearchEngine& engine, QWidget* owner);
    // Cancels the engine for good and waits for the worker.
    ~SearchRun() override;
    SearchRun(const SearchRun&) = delete;
    SearchRun& operator=(const SearchRun&) = delete;

    // Opens the progress window with `message` and starts the worker. The caller checks
    // running() first: one search at a time.
    void start(SearchRequest request, const QString& message);
    // Set from start() until the outcome has been taken from the queue.
    bool running() const { return running_; }
    // Asks the running search to stop (« Annuler la recherche »); what the platforms that had
    // ended found still arrives, through completed() with `cancelled` set.
    void cancel();
    ProgressWindow* progress_window() const { return progress_window_; }

    // Replaces the worker's call into the engine: the one way to make a search fail on
    // purpose, as the real engine handles every platform's failure itself.
    void set_search_function(SearchFunction search);

  signals:
    // `cancelled`: the search was stopped before every platform had ended.
    void completed(const std::vector<Listing>& listings, bool cancelled);
    // A failure that escaped the search, with its message text (maybe empty).
    void failed(const QString& message);

  private:
    void _show_search_progress(const QString& message);
    void _hide_search_progress();
    void _check_search_result();
    void _join_worker();
    void _deliver_cancel();

    SearchEngine& engine_;
    QWidget* owner_;
    SearchFunction search_;
    bool running_ = false;
    bool cancel_requested_ = false;
    bool cancel_delivered_ = false;  // the engine had a search running to cancel
    BlockingQueue<SearchOutcome> search_queue_;
    ProgressWindow* progress_window_ = nullptr;
    std::thread worker_;
};

}  // namespace quorvane
