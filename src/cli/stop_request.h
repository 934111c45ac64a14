#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvane::cli {

// SIGINT and SIGTERM as a request to stop, taken by a thread of its own rather than by a
// signal handler, so that the work in progress (a store write) always ends normally. From the
// constructor on both signals are blocked in the calling thread and in every thread it starts
// later: make this object before any other thread. SIGPIPE is ignored, so that a closed
// output is an error to report rather than death.
class StopRequest {
  public:
    StopRequest();
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    bool requested() const;
    // Sleeps for `duration` unless a stop comes first; true when it came.
    bool wait_for(std::chrono::milliseconds duration);
    // `action` runs on the signal thread when a stop comes (at once if one already came).
    // Replacing it waits for a running action to end: give an empty one before what the
    // action uses goes away.
    void on_stop(std::function<void()> action);

  private:
    void stop();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool requested_ = false;
    std::mutex action_mutex_;  // held while the action runs or is replaced
    std::function<void()> action_;
    std::jthread waiter_;
};

}  // namespace quorvane::cli
