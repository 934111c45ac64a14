#include "services/concurrency/thread_pool.h"

#include <algorithm>
#include <utility>

namespace quorvane {

ThreadPool::ThreadPool(std::size_t thread_count) {
    // With no thread at all the submitted tasks would never run, yet the destructor would return.
    const std::size_t count = std::max<std::size_t>(thread_count, 1);
    threads_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        threads_.emplace_back([this] { run_tasks(); });
    }
}

ThreadPool::~ThreadPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_ready_.notify_all();
    // The jthreads join as threads_ is destroyed, after every worker has drained the queue.
    threads_.clear();
}

void ThreadPool::submit(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    work_ready_.notify_one();
}

void ThreadPool::run_tasks() {
    while (true) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            work_ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            if (tasks_.empty()) {
                return;
            }
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

}  // namespace quorvane
