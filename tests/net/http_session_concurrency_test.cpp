/*
 * Uses one HTTP session from eight threads at once, against a fake web that records the requests
 * it receives. The first test gives each thread its own host and checks that bodies and cookies do
 * not mix. The second holds one stalled request per thread, cancels the session from the main
 * thread and checks that they all end. Responses are read only after the threads are joined.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "services/net/http_session.h"
#include "support/fake_web.h"

namespace quorvane {
namespace {

using nlohmann::json;

constexpr int THREADS = 8;
constexpr int REQUESTS_PER_THREAD = 6;
constexpr RequestTimeouts QUICK{std::chrono::seconds(5), std::chrono::seconds(20)};
constexpr RequestTimeouts PATIENT{std::chrono::seconds(60), std::chrono::seconds(120)};

// The digit sits at index 12, where the cookie check below cuts it out with substr(12, 1); this
// holds while there are at most ten threads.
std::string host_of(int thread) {
    return "www.platform" + std::to_string(thread) + ".example";
}

json scenario() {
    json routes = json::array();
    for (int thread = 0; thread < THREADS; ++thread) {
        routes.push_back({{"host", host_of(thread)},
                          {"path_prefix", "/page"},
                          {"body", "page of " + host_of(thread)},
                          {"set_cookies", {"visit" + std::to_string(thread) + "=1; Path=/"}}});
        routes.push_back({{"host", host_of(thread)},
                          {"path", "/stall"},
                          {"body", "never sent"},
                          {"stall", true}});
    }
    return {{"routes", routes}};
}

void wait_until_requests_arrive(const testing::FakeWeb& web, std::size_t count) {
    while (web.requests().size() < count) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST(HttpSessionConcurrency, EightThreadsShareOneSessionAndItsCookies) {
    testing::FakeWeb web{scenario()};
    HttpSession session{web.http_settings()};
    // Sized before the threads start: each thread then writes only to its own element, so the
    // vector needs no lock.
    std::vector<std::vector<HttpResponse>> responses(THREADS);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < THREADS; ++thread) {
        threads.emplace_back([&, thread] {
            for (int i = 0; i < REQUESTS_PER_THREAD; ++i) {
                // A thread's requests run one after another, so the cookie from /page0 is stored
                // before /page1 is asked for.
                responses[thread].push_back(
                    session.get("https://" + host_of(thread) + "/page" + std::to_string(i), QUICK));
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int thread = 0; thread < THREADS; ++thread) {
        for (const auto& response : responses[thread]) {
            ASSERT_TRUE(response.ok()) << response.error;
            EXPECT_EQ(response.text, "page of " + host_of(thread));
        }
    }
    // Every request after a host's first carries the cookie that host set.
    int with_cookie = 0;
    for (const auto& request : web.requests()) {
        if (request["path"] != "/page0") {
            const std::string host = request["host"];
            const std::string expected = "visit" + host.substr(12, 1) + "=1";
            EXPECT_EQ(request["cookie"], expected) << host << request["path"];
            ++with_cookie;
        }
    }
    // 8 threads with 5 requests after the first give 40; the count also shows that the loop did
    // check them.
    EXPECT_EQ(with_cookie, THREADS * (REQUESTS_PER_THREAD - 1));
}

TEST(HttpSessionConcurrency, CancelAbortsEveryRequestInFlightAndEveryLaterOne) {
    testing::FakeWeb web{scenario()};
    HttpSession session{web.http_settings()};
    std::vector<HttpResponse> responses(THREADS);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < THREADS; ++thread) {
        threads.emplace_back([&, thread] {
            responses[thread] = session.get("https://" + host_of(thread) + "/stall", PATIENT);
        });
    }
    // Cancelling earlier could catch a thread before its request was sent, and the count of eight
    // at the end would fail.
    wait_until_requests_arrive(web, THREADS);
    EXPECT_FALSE(session.cancelled());
    session.cancel();
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& response : responses) {
        EXPECT_EQ(response.error_kind, HttpErrorKind::cancelled) << response.error;
        EXPECT_EQ(response.error, "requête annulée");
    }

    EXPECT_TRUE(session.cancelled());
    EXPECT_EQ(session.get("https://" + host_of(0) + "/page", QUICK).error_kind,
              HttpErrorKind::cancelled);
    // Still eight: the request made after cancelling never reached the fake web.
    EXPECT_EQ(web.requests().size(), static_cast<std::size_t>(THREADS));
}

}  // namespace
}  // namespace quorvane
