// Whole searches against servers that misbehave on the wire: each ends, the hostile platform
// with one outcome, the well-behaved one with its exact listings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/engine_fixtures.h"
#include "engine/hostile_search.h"

namespace quorvane {
namespace {

using nlohmann::json;
using testing::ebay_page;
using testing::HostileCase;

// The body holds a good ad whatever the status, so the status alone decides whether the ad is
// listed.
json status_route(int status) {
    return testing::search_route({{"status", status}, {"body", ebay_page({"/itm/1"})}});
}

// A case that gives only a name and routes keeps the defaults of HostileCase: no eBay listing, the
// status for no usable ad, and two error lines, one for direct access and one for the web index.
// Status202 has to override all three, with an empty list of errors, because its ad is expected
// among the results.
std::vector<HostileCase> hostile_servers() {
    const std::string one_ad = ebay_page({"/itm/1"});
    // RedirectLoop needs two routes: /sch/i.html leads to /loop, which leads back. The drip cases
    // send a byte every 0.1 s against the idle limit of 1.5 s in expect_contained, so they run
    // until its deadline of 4 s, after some 40 bytes.
    return {
        {"EndlessBody", {testing::search_route({{"endless", true}})}},
        {"GzipBomb", {testing::search_route({{"gzip_bomb", 1024 * 1024 * 1024}})}},
        {"RedirectLoop",
         {testing::search_route({{"redirect", "/loop"}}),
          {{"host", testing::HOSTILE_HOST},
           {"path", "/loop"},
           {"redirect", testing::HOSTILE_SEARCH_PATH}}}},
        {"RedirectToFile", {testing::search_route({{"redirect", "file:///etc/passwd"}})}},
        {"RedirectToFtp", {testing::search_route({{"redirect", "ftp://www.ebay.it/sch/i.html"}})}},
        {"CertificateForAnotherHost",
         {testing::search_route({{"body", one_ad}})},
         {{"wrong_host_certificates", {testing::HOSTILE_HOST}}}},
        {"ConnectionClosedMidBody",
         {testing::search_route({{"body", one_ad}, {"close_after", 100}})}},
        // 202 is an answer; its page is read like any other.
        {"Status202",
         {status_route(202)},
         {},
         "1 annonce(s) directe(s)",
         {testing::ebay_ad_url("/itm/1")},
         {}},
        {"Status403", {status_route(403)}},
        {"Status429", {status_route(429)}},
        {"Status500", {status_route(500)}},
        {"Status502", {status_route(502)}},
        {"Status503", {status_route(503)}},
        {"Stall", {testing::search_route({{"body", one_ad}, {"stall", true}})}},
        {"StallBeforeTheHeaders", {testing::search_route({{"body", one_ad}, {"delay", 60}})}},
        // A byte every 0.1 s never trips the idle time-out, only the deadline.
        {"Drip",
         {testing::search_route({{"body", one_ad}, {"drip", {{"bytes", 1}, {"interval", 0.1}}}})}},
        {"DripOfTheHeaders",
         {testing::search_route(
             {{"body", one_ad}, {"drip_head", {{"bytes", 1}, {"interval", 0.1}}}})}},
    };
}

// Within quorvane, testing:: means quorvane::testing, so the names of GoogleTest need the leading
// colons.
class HostileServer : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileServer, SearchEndsWithOneOutcomePerPlatform) {
    testing::expect_contained(GetParam());
}

// The case name becomes part of the test name, so it must be unique and made of ASCII letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Engine, HostileServer, ::testing::ValuesIn(hostile_servers()),
                         [](const auto& info) { return info.param.name; });

TEST(HostileServers, AllPlatformsStalledAtOnce) {
    // With no routes at all, every request falls to the default answer, those to the web index
    // included.
    testing::FakeWeb web(
        json{{"routes", json::array()}, {"default", {{"body", "never sent"}, {"stall", true}}}});
    EngineSettings settings = testing::engine_settings(web);
    settings.page_timeouts = {std::chrono::milliseconds(1000), std::chrono::seconds(3)};
    SearchEngine engine(settings);
    // No platform or zone is passed, so the search covers all eleven platforms.
    EXPECT_THAT(engine.search("yaesu"), ::testing::IsEmpty());
    const StatusEntries statuses = engine.status_snapshot();
    // Checked before the loop, which would pass without testing anything if there were no
    // statuses.
    ASSERT_EQ(statuses.size(), 11u);
    for (const auto& [platform, status] : statuses) {
        EXPECT_EQ(status, "0 annonce exploitable") << platform;
    }
    // Each platform's search page and its web-index query timed out.
    EXPECT_EQ(engine.errors_snapshot().size(), 22u);
}

}  // namespace
}  // namespace quorvane
