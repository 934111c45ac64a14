/*
 * Runs whole searches on a second thread against a fake web while the test thread reads the
 * engine's snapshots. The first test polls during a search in which every request fails, then
 * checks the final totals. The second cancels a search whose requests hang, then checks that
 * nothing more is sent.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/engine_fixtures.h"

namespace quorvane {
namespace {

using testing::FakeWeb;
using ::testing::IsEmpty;
using testing::scenario;

// Every host answers after a while, or never.
nlohmann::json every_host(const nlohmann::json& answer) {
    nlohmann::json routes = nlohmann::json::array();
    for (const char* host :
         {"www.ebay.fr", "www.leboncoin.fr", "www.radioamateur.org", "www.kleinanzeigen.de",
          "www.2ememain.be", "www.milanuncios.com", "www.subito.it", "www.marktplaats.nl",
          "www.ricardo.ch", "swap.qth.com", "hamads.com", "html.duckduckgo.com"}) {
        // Each route is a copy of the shared answer, which stays unchanged, with its own host
        // added.
        nlohmann::json route = answer;
        route["host"] = host;
        routes.push_back(route);
    }
    return scenario(routes);
}

// The loop has no other exit, so count must be a number of statuses the search reaches by itself.
void wait_for_statuses(const SearchEngine& engine, std::size_t count) {
    while (engine.status_snapshot().size() < count) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(SearchConcurrency, StatusSnapshotsOnlyGrowAndKeepTheirOrder) {
    FakeWeb web(every_host({{"status", 404}, {"body", "no"}, {"delay", 0.05}}));
    SearchEngine engine(testing::engine_settings(web));
    std::atomic<bool> done = false;
    // Declared after engine and done: if an ASSERT leaves the test early, the jthread destructor
    // joins before they are destroyed.
    std::jthread searcher([&] {
        engine.search();
        done = true;
    });
    StatusEntries previous;
    while (!done) {
        const StatusEntries now = engine.status_snapshot();
        ASSERT_GE(now.size(), previous.size());
        // Only the first member of each earlier entry must stay put; the second may change between
        // snapshots.
        for (std::size_t i = 0; i < previous.size(); ++i) {
            ASSERT_EQ(now[i].first, previous[i].first);
        }
        previous = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    searcher.join();
    // Twelve hosts are routed, but the web index is no platform, which leaves eleven statuses.
    EXPECT_EQ(engine.status_snapshot().size(), 11u);
    EXPECT_EQ(engine.errors_snapshot().size(), 22u);
    EXPECT_EQ(engine.links_snapshot().size(), 22u);
}

TEST(SearchConcurrency, CancelAbortsRequestsInFlightAndSkipsQueuedPlatforms) {
    FakeWeb web(every_host({{"body", "<html>never complete</html>"}, {"stall", true}}));
    EngineSettings settings = testing::engine_settings(web);
    // Long enough that cancel, not a time-out, ends the stalled requests.
    settings.page_timeouts = {std::chrono::seconds(120), std::chrono::seconds(240)};
    SearchEngine engine(settings);
    // Starts with one listing, so an empty result proves that search returned and was assigned.
    std::vector<Listing> results{Listing{}};
    std::jthread searcher([&] { results = engine.search(); });
    wait_for_statuses(engine, 8);  // the pool is full; three platforms wait
    engine.cancel();
    searcher.join();

    EXPECT_THAT(results, IsEmpty());
    EXPECT_THAT(engine.results_snapshot(), IsEmpty());
    const StatusEntries statuses = engine.status_snapshot();
    EXPECT_EQ(statuses.size(), 8u);  // the waiting platforms never started
    // Cancelling is final: a later search sends nothing.
    const std::size_t sent = web.requests().size();
    EXPECT_THAT(engine.search("yaesu"), IsEmpty());
    EXPECT_EQ(web.requests().size(), sent);
}

}  // namespace
}  // namespace quorvane
