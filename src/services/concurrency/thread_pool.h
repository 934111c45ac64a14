#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quorvane {

// A fixed number of threads that run submitted tasks in submission order, each task as soon
// as a thread is free. The destructor lets every submitted task finish, then joins. A count of
// zero starts one thread.
class ThreadPool {
  public:
    explicit ThreadPool(std::size_t thread_count);
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    void submit(std::function<void()> task);

  private:
    void run_tasks();

    std::mutex mutex_;
    std::condition_variable work_ready_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::jthread> threads_;
};

}  // namespace quorvane
