#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "services/text/classify.h"
#include "services/text/price.h"

namespace quorvane {
namespace {

// The patterns are compiled on first use and then shared: threads that race to that first
// use must all get the same, complete patterns.
TEST(TextConcurrency, ThreadsClassifyAtOnce) {
    constexpr int thread_count = 8;
    std::vector<int> correct(thread_count, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&correct, t] {
            for (int i = 0; i < 200; ++i) {
                const bool ok = extract_price("Vends Kenwood TS-590 650 €") == 650 &&
                                detect_model("Vends Kenwood TS-590 650 €") == "TS-590" &&
                                detect_brand("Vends Kenwood TS-590") == "Kenwood" &&
                                detect_type("Antenne CB") == "CB 27 MHz";
                correct[t] += ok ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < thread_count; ++t) {
        EXPECT_EQ(correct[t], 200) << "thread " << t;
    }
}

}  // namespace
}  // namespace quorvane
