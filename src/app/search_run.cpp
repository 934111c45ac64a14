/*
 * Runs a search on a worker thread and brings its outcome back to the user-interface thread.
 * start() opens the progress window and launches the worker, which pushes one outcome on the
 * queue; a timer polls that queue, refreshes the progress text and passes on a pending cancel.
 * Once the outcome is there, the worker is joined, the window closed and completed() or failed()
 * emitted.
 */
#include "app/search_run.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <exception>
#include <system_error>
#include <utility>

#include "app/progress_message.h"
#include "app/progress_window.h"
#include "app/qt_text.h"

namespace quorvane {

namespace {

constexpr int FIRST_POLL_DELAY_MS = 200;
constexpr int POLL_INTERVAL_MS = 250;

}  // namespace

SearchRun::SearchRun(SearchEngine& engine, QWidget* owner)
    : engine_(engine),
      owner_(owner),
      search_([](SearchEngine& searched, const SearchRequest& request) {
          return searched.search(request);
      }) {}

SearchRun::~SearchRun() {
    if (worker_.joinable()) {
        // Cancelled before the join, which would otherwise wait for the search to run its full
        // course.
        engine_.cancel();
    }
    _join_worker();
    delete progress_window_;
}

void SearchRun::set_search_function(SearchFunction search) {
    search_ = std::move(search);
}

void SearchRun::start(SearchRequest request, const QString& message) {
    running_ = true;
    cancel_requested_ = false;
    cancel_delivered_ = false;
    _show_search_progress(message);
    try {
        // The worker gets its own copies of the function and the request, but plain pointers to
        // the engine and the queue; the join in the destructor keeps both pointers valid. worker_
        // must not be joinable here, as assigning over a running thread ends the program.
        worker_ = std::thread([engine = &engine_, queue = &search_queue_, search = search_,
                               request = std::move(request)] {
            SearchOutcome outcome;
            try {
                outcome.listings = search(*engine, request);
            } catch (const std::exception& error) {
                outcome = {SearchOutcome::Kind::err, {}, error.what()};
            } catch (...) {
                // An exception leaving the thread would end the program too, so one of an unknown
                // type becomes a failure with an empty message.
                outcome = {SearchOutcome::Kind::err, {}, {}};
            }
            queue->push(std::move(outcome));
        });
    } catch (const std::system_error& error) {
        // No thread to search on: the search fails like any other.
        search_queue_.push({SearchOutcome::Kind::err, {}, error.what()});
    }
    QTimer::singleShot(FIRST_POLL_DELAY_MS, this, &SearchRun::_check_search_result);
}

void SearchRun::_show_search_progress(const QString& message) {
    if (progress_window_ != nullptr) {
        return;
    }
    progress_window_ = new ProgressWindow(message, owner_);
    connect(progress_window_, &ProgressWindow::cancel_requested, this, &SearchRun::cancel);
    progress_window_->show();
    const QScreen* screen = progress_window_->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen != nullptr) {
        const QRect area = screen->geometry();
        // Centred on the screen: 400 pixels wide on a 1920-pixel screen starting at 0 gives x =
        // 760.
        progress_window_->move(area.x() + (area.width() - progress_window_->width()) / 2,
                               area.y() + (area.height() - progress_window_->height()) / 2);
    }
    progress_window_->raise();
    progress_window_->activateWindow();
    // Paints at once, without waiting for the event loop.
    progress_window_->repaint();
}

void SearchRun::_hide_search_progress() {
    delete progress_window_;
    progress_window_ = nullptr;
}

void SearchRun::_check_search_result() {
    std::optional<SearchOutcome> outcome = search_queue_.try_pop();
    if (!outcome) {
        if (!running_) {
            return;
        }
        _deliver_cancel();
        const PlatformReports reports = engine_.reports_snapshot();
        if (progress_window_ != nullptr && !reports.empty()) {
            progress_window_->set_message(progress_message(reports));
        }
        QTimer::singleShot(POLL_INTERVAL_MS, this, &SearchRun::_check_search_result);
        return;
    }
    // Pushing the outcome is the worker's last step, so this wait is short.
    _join_worker();
    // Cleared before the signals, so a slot that handles them finds running() false and can start
    // the next search.
    running_ = false;
    _hide_search_progress();
    if (outcome->kind == SearchOutcome::Kind::ok) {
        // Passes the cancel the engine accepted, not the one the user asked for: a request that
        // never reached a running search leaves this false.
        emit completed(outcome->listings, cancel_delivered_);
    } else {
        emit failed(to_qstring(outcome->message));
    }
}

void SearchRun::cancel() {
    if (!running_) {
        return;
    }
    cancel_requested_ = true;
    _deliver_cancel();
}

// Until the worker has entered the engine's search there is nothing to cancel yet: the next
// poll tries again.
void SearchRun::_deliver_cancel() {
    if (cancel_requested_ && !cancel_delivered_) {
        cancel_delivered_ = engine_.cancel_search();
    }
}

void SearchRun::_join_worker() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

}  // namespace quorvane
