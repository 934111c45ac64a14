/*
 * Takes the stop signals on a waiting thread and turns the first one into a flag, a wake-up for
 * whoever is in wait_for and a call of the registered action.
 */
#include "cli/stop_request.h"

#include <signal.h>

#include <ctime>

namespace quorvane::cli {

namespace {

sigset_t stop_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// How often the signal thread looks whether it should end.
constexpr timespec SIGNAL_POLL{0, 100'000'000};

}  // namespace

StopRequest::StopRequest() {
    const sigset_t set = stop_signals();
    // Comes before the thread is started, which inherits the mask: a signal must be blocked for
    // sigtimedwait to take it reliably.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
    waiter_ = std::jthread([this, set](std::stop_token token) {
        while (!token.stop_requested()) {
            // A timeout gives -1 and leads back to the token, so the destructor waits about 100 ms
            // at most for an idle thread.
            if (sigtimedwait(&set, nullptr, &SIGNAL_POLL) > 0) {
                stop();
                return;
            }
        }
    });
}

StopRequest::~StopRequest() {
    waiter_.request_stop();
    waiter_.join();
}

void StopRequest::stop() {
    {
        // The flag is set before the action is looked up, so an action registered meanwhile is run
        // by on_stop or found below. The lock is released first because on_stop takes the two
        // mutexes in the other order.
        std::lock_guard lock(mutex_);
        requested_ = true;
    }
    changed_.notify_all();
    std::lock_guard lock(action_mutex_);
    if (action_) {
        action_();
    }
}

bool StopRequest::requested() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

bool StopRequest::wait_for(std::chrono::milliseconds duration) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, duration, [this] { return requested_; });
}

void StopRequest::on_stop(std::function<void()> action) {
    std::lock_guard lock(action_mutex_);
    action_ = std::move(action);
    if (action_ && requested()) {
        action_();
    }
}

}  // namespace quorvane::cli
