/*
 * Checks the order, the parallelism and the shutdown of the thread pool. Each test puts the pool
 * in an inner block, because leaving it runs the destructor, which finishes the queued tasks;
 * results are read only after that.
 */
#include "services/concurrency/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <future>
#include <mutex>
#include <vector>

namespace quorvane {
namespace {

TEST(ThreadPool, RunsQueuedTasksInSubmissionOrderOnTheFreeThread) {
    std::promise<void> gate;
    std::shared_future<void> gate_open = gate.get_future().share();
    std::mutex order_mutex;
    std::vector<int> order;
    {
        ThreadPool pool(2);
        // The first task holds one thread; the others queue behind each other on the second.
        pool.submit([gate_open] { gate_open.wait(); });
        for (int i = 1; i <= 20; ++i) {
            pool.submit([&order_mutex, &order, i] {
                std::lock_guard lock(order_mutex);
                order.push_back(i);
            });
        }
        // Submitted last, so it opens the gate only after the twenty numbers are stored. Until
        // then the first thread is held and a single thread takes the tasks, which makes their
        // order certain.
        pool.submit([&gate] { gate.set_value(); });
    }
    std::vector<int> expected;
    for (int i = 1; i <= 20; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(order, expected);
}

TEST(ThreadPool, RunsAsManyTasksAtOnceAsItHasThreadsAndNoMore) {
    constexpr int THREADS = 4;
    std::atomic<int> running = 0;
    std::atomic<int> most_running = 0;
    // Each of the first tasks waits for the others, so they pass only if all run at once.
    std::barrier all_started(THREADS);
    {
        ThreadPool pool(THREADS);
        for (int i = 0; i < THREADS * 5; ++i) {
            pool.submit([&, i] {
                const int now = ++running;
                int most = most_running.load();
                // Raises the maximum to `now`. A failed exchange reloads `most`, so the loop ends
                // once this task has stored its value or another has stored one at least as high.
                while (now > most && !most_running.compare_exchange_weak(most, now)) {
                }
                if (i < THREADS) {
                    // Only the first four tasks meet at the barrier. A pool with fewer running
                    // threads would hang here instead of passing.
                    all_started.arrive_and_wait();
                }
                --running;
            });
        }
    }
    EXPECT_EQ(most_running.load(), THREADS);
}

TEST(ThreadPool, DestructorRunsEveryQueuedTask) {
    std::atomic<int> done = 0;
    {
        ThreadPool pool(3);
        for (int i = 0; i < 500; ++i) {
            pool.submit([&done] { ++done; });
        }
    }
    EXPECT_EQ(done.load(), 500);
}

TEST(ThreadPool, ZeroThreadsStillRunsTasks) {
    std::atomic<int> done = 0;
    {
        ThreadPool pool(0);
        pool.submit([&done] { ++done; });
    }
    EXPECT_EQ(done.load(), 1);
}

}  // namespace
}  // namespace quorvane
