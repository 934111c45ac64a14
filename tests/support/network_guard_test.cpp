#include "support/network_guard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "services/net/http_session.h"
#include "support/fake_web.h"

namespace quorvane::testing {
namespace {

using ::testing::HasSubstr;

constexpr RequestTimeouts TIMEOUTS{std::chrono::seconds(5), std::chrono::seconds(10)};

// A session made without the fake web's settings, as by a test that forgot them: whatever the
// host, its requests go nowhere and say why.
TEST(NetworkGuard, ARequestNotSentThroughTheFakeWebFailsAtOnce) {
    HttpSession session;
    for (const char* url : {"https://www.leboncoin.fr/recherche?text=yaesu",
                            "http://www.ebay.fr/sch/i.html", "https://192.0.2.1/"}) {
        const HttpResponse response = session.get(url, TIMEOUTS);
        EXPECT_EQ(response.error_kind, HttpErrorKind::transport) << url;
        EXPECT_THAT(response.error, HasSubstr(std::string(OUTSIDE_THE_FAKE_WEB))) << url;
    }
}

// Through the fake web every host is answered by the fake web, also one that no_proxy names
// when the program started (see the next test).
TEST(NetworkGuard, TheFakeWebAnswersForEveryHost) {
    FakeWeb web{{{"routes", {{{"host", "www.leboncoin.fr"}, {"body", "annonces"}}}}}};
    HttpSession session{web.http_settings()};
    const HttpResponse response = session.get("https://www.leboncoin.fr/recherche", TIMEOUTS);
    ASSERT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(response.text, "annonces");
    ASSERT_EQ(web.requests().size(), 1u);
    EXPECT_EQ(web.requests()[0]["host"], "www.leboncoin.fr");
}

// The shell of a developer or a CI runner may hold a real proxy and hosts that go around any
// proxy: the tests above, run again in a test program started there, still hold.
TEST(NetworkGuard, HoldsInAnEnvironmentThatWouldSendRequestsOut) {
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string this_test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string leaky = "no_proxy='*' NO_PROXY='*' https_proxy=http://proxy.example:3128 ";
    const std::string command =
        leaky + "'" + program + "' --gtest_filter='NetworkGuard.*-NetworkGuard." + this_test + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace quorvane::testing
