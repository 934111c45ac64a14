/*
 * Sends requests from an HTTP session through a fake web that acts as its proxy and answers from
 * one scripted scenario. Each test starts with a new fake web and a new session, makes its
 * requests, then looks at both sides: the response handed back, and the log of what arrived, with
 * headers, cookies and connections. A finished answer counts as ok even with status 404; failures
 * are told apart by error kind. Tests of other proxy, certificate or environment settings build
 * their own session.
 */
#include "services/net/http_session.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "support/fake_web.h"
#include "support/scoped_environment.h"

namespace quorvane {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;
using testing::ScopedEnvironment;

// Generous bounds for requests that should succeed (sanitizer builds are slow to set up TLS),
// tight ones for the tests of the bounds themselves.
constexpr RequestTimeouts NORMAL{std::chrono::seconds(10), std::chrono::seconds(30)};
// The first value limits the time without data, the second the whole request. The 400 ms must stay
// above the 150 ms between dripped body bytes and below the 3 s delay of /late.
constexpr RequestTimeouts QUICK{std::chrono::milliseconds(400), std::chrono::seconds(10)};

// Host and path together select an answer; a path without an entry, such as /missing, yields 404.
// The 1 s connection delay of far.example comes on top of the 1 s delay of its route, which the
// timeout test counts on.
json scenario() {
    return {
        {"untrusted_hosts", {"untrusted.example"}},
        {"connect_delays", {{"far.example", 1.0}}},
        {"routes",
         {
             {{"host", "www.ebay.fr"}, {"path", "/"}, {"body", "accueil"}},
             {{"host", "www.ebay.fr"},
              {"path", "/login"},
              {"body", "bienvenue"},
              {"set_cookies", {"sid=abc; Path=/; Domain=ebay.fr", "lang=fr; Path=/"}}},
             {{"host", "www.ebay.fr"},
              {"path", "/logout"},
              {"body", "au revoir"},
              {"set_cookies", {"sid=; Path=/; Domain=ebay.fr; Max-Age=0", "lang=en; Path=/"}}},
             {{"host", "www.ebay.fr"}, {"path", "/moved"}, {"redirect", "/step"}},
             {{"host", "www.ebay.fr"},
              {"path", "/step"},
              {"status", 301},
              {"redirect", "https://shop.ebay.fr/final?x=1"},
              {"set_cookies", {"step=1; Path=/; Domain=ebay.fr"}}},
             {{"host", "shop.ebay.fr"}, {"path", "/final"}, {"body", "arrivé"}},
             {{"host", "www.ebay.fr"}, {"path", "/gone"}, {"redirect", "/missing"}},
             {{"host", "www.ebay.fr"}, {"path", "/loop-a"}, {"redirect", "/loop-b"}},
             {{"host", "www.ebay.fr"}, {"path", "/loop-b"}, {"redirect", "/loop-a"}},
             {{"host", "www.ebay.fr"}, {"path", "/to-ftp"}, {"redirect", "ftp://www.ebay.fr/x"}},
             {{"host", "www.ebay.fr"}, {"path", "/to-file"}, {"redirect", "file:///etc/passwd"}},
             {{"host", "www.ebay.fr"}, {"path", "/accepted"}, {"status", 202}, {"body", "vide"}},
             {{"host", "www.ebay.fr"}, {"path", "/stall"}, {"body", "never sent"}, {"stall", true}},
             {{"host", "www.ebay.fr"}, {"path", "/late"}, {"body", "late"}, {"delay", 3}},
             {{"host", "www.ebay.fr"},
              {"path", "/drip-short"},
              {"body", "12345"},
              {"drip", {{"bytes", 1}, {"interval", 0.15}}}},
             {{"host", "www.ebay.fr"},
              {"path", "/drip-endless"},
              {"body", std::string(200, 'x')},
              {"drip", {{"bytes", 1}, {"interval", 0.15}}}},
             {{"host", "www.ebay.fr"},
              {"path", "/drip-head"},
              {"body", "tête lente"},
              {"drip_head", {{"bytes", 1}, {"interval", 0.04}}}},
             {{"host", "plain.example"},
              {"path", "/drip-head"},
              {"body", "tête lente"},
              {"drip_head", {{"bytes", 1}, {"interval", 0.04}}}},
             {{"host", "www.ebay.fr"}, {"path", "/huge-exact"}, {"huge", MAX_BODY_BYTES}},
             {{"host", "www.ebay.fr"}, {"path", "/huge-plain"}, {"huge", MAX_BODY_BYTES + 1}},
             {{"host", "www.ebay.fr"},
              {"path", "/huge-gzip"},
              {"huge", MAX_BODY_BYTES + 1},
              {"gzip", true}},
             {{"host", "www.ebay.fr"}, {"path", "/gzip"}, {"body", "compressé"}, {"gzip", true}},
             {{"host", "www.ebay.fr"},
              {"path", "/latin1"},
              {"headers", {{"Content-Type", "text/html; charset=ISO-8859-1"}}},
              {"body_base64", "ODAggA=="}},  // "80 " then 0x80 (the euro sign in windows-1252)
             {{"host", "untrusted.example"}, {"path", "/"}, {"body", "should not be read"}},
             {{"host", "plain.example"}, {"path", "/page"}, {"body", "en clair"}},
             {{"host", "www.ebay.fr"},
              {"path", "/itm/yaesu%20ft%20991/r%C3%A9cepteur"},
              {"query", "vue=%22liste%22&x=|"},
              {"body", "trouvé"}},
             {{"host", "far.example"}, {"path", "/"}, {"body", "loin"}, {"delay", 1.0}},
             {{"host", "direct.localhost"}, {"path", "/"}, {"body", "ici"}},
         }},
    };
}

// The session takes its settings from web, so web must be declared first; members are destroyed in
// reverse order, so the session also goes before the fake web it talks to.
class HttpSessionTest : public ::testing::Test {
  protected:
    testing::FakeWeb web{scenario()};
    HttpSession session{web.http_settings()};

    // Matches on the path alone, without host or query: requests for / on two hosts land in the
    // same list, in the order of the log. A path never asked for gives an empty list.
    std::vector<json> requests_to(const std::string& path) const {
        std::vector<json> matching;
        for (const auto& request : web.requests()) {
            if (request["path"] == path) {
                matching.push_back(request);
            }
        }
        return matching;
    }
};

TEST_F(HttpSessionTest, SendsExactlyTheProgramHeadersBesideCurlTransportHeaders) {
    const auto response = session.get("https://www.ebay.fr/", NORMAL);
    ASSERT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.text, "accueil");

    const auto sent = requests_to("/");
    ASSERT_EQ(sent.size(), 1u);
    std::map<std::string, std::string> headers;
    for (const auto& header : sent[0]["headers"]) {
        // A map would silently keep the first of two equal names, so the insert result is checked
        // to catch a header sent twice.
        EXPECT_TRUE(headers.emplace(header[0], header[1]).second) << "repeated " << header[0];
    }
    EXPECT_EQ(headers["User-Agent"],
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/124 "
              "Safari/537.36");
    EXPECT_EQ(headers["Accept-Language"], "fr-FR,fr;q=0.9,en;q=0.7");
    std::set<std::string> names;
    for (const auto& [name, value] : headers) {
        names.insert(name);
    }
    EXPECT_EQ(names, (std::set<std::string>{"Accept", "Accept-Encoding", "Accept-Language", "Host",
                                            "User-Agent"}));
}

TEST_F(HttpSessionTest, KeepsCookiesAcrossRequestsAndHostsOfTheirDomain) {
    ASSERT_TRUE(session.get("https://www.ebay.fr/login", NORMAL).ok());
    ASSERT_TRUE(session.get("https://www.ebay.fr/", NORMAL).ok());
    ASSERT_TRUE(session.get("https://shop.ebay.fr/final", NORMAL).ok());
    ASSERT_TRUE(session.get("http://plain.example/page", NORMAL).ok());

    // A request without a Cookie header has a JSON null here, which compares equal to nullptr.
    EXPECT_EQ(requests_to("/login")[0]["cookie"], nullptr);
    const std::string on_same_host = requests_to("/")[0]["cookie"];
    EXPECT_THAT(on_same_host, HasSubstr("sid=abc"));
    EXPECT_THAT(on_same_host, HasSubstr("lang=fr"));
    EXPECT_EQ(requests_to("/final")[0]["cookie"], "sid=abc");  // lang= is host-only
    EXPECT_EQ(requests_to("/page")[0]["cookie"], nullptr);

    HttpSession other_session{web.http_settings()};
    ASSERT_TRUE(other_session.get("https://www.ebay.fr/", NORMAL).ok());
    // Index 1 is the request of other_session, since the first / came from the fixture's session.
    // Both use the same fake web, but cookies belong to a session.
    EXPECT_EQ(requests_to("/")[1]["cookie"], nullptr);
}

TEST_F(HttpSessionTest, ForgetsADeletedCookieAndKeepsAChangedOne) {
    ASSERT_TRUE(session.get("https://www.ebay.fr/login", NORMAL).ok());
    // This answer deletes sid with Max-Age=0 and replaces lang=fr by lang=en. The exact comparison
    // below then rules out a leftover sid as well as a second lang.
    ASSERT_TRUE(session.get("https://www.ebay.fr/logout", NORMAL).ok());
    ASSERT_TRUE(session.get("https://www.ebay.fr/", NORMAL).ok());

    EXPECT_EQ(requests_to("/")[0]["cookie"], "lang=en");
}

TEST_F(HttpSessionTest, ReusesTheConnectionToAHostForTheNextRequest) {
    ASSERT_TRUE(session.get("https://www.ebay.fr/", NORMAL).ok());
    ASSERT_TRUE(session.get("https://shop.ebay.fr/final", NORMAL).ok());
    // The visit to another host in between shows that the first connection is kept open, not just
    // the latest one. An https host has its own tunnel through the proxy, hence a different
    // connection for shop.ebay.fr.
    ASSERT_TRUE(session.get("https://www.ebay.fr/", NORMAL).ok());

    const auto home = requests_to("/");
    ASSERT_EQ(home.size(), 2u);
    EXPECT_EQ(home[0]["connection"], home[1]["connection"]);
    EXPECT_NE(requests_to("/final")[0]["connection"], home[0]["connection"]);
}

TEST_F(HttpSessionTest, FollowsRedirectsAndReportsTheFinalStatusAndUrl) {
    // /moved leads to /step, which answers 301 towards another host, /final?x=1. Only the last hop
    // shows in status, url and text.
    const auto response = session.get("https://www.ebay.fr/moved", NORMAL);
    ASSERT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.url, "https://shop.ebay.fr/final?x=1");
    EXPECT_EQ(response.text, "arrivé");
    // A cookie set by a redirect response goes with the redirected request.
    EXPECT_EQ(requests_to("/final")[0]["cookie"], "step=1");

    // The redirect ends at a path without a route. ok() is still true, because an answer arrived;
    // is_error_status() and the http_status kind carry the 404, and the described address is the
    // final one, not /gone.
    const auto gone = session.get("https://www.ebay.fr/gone", NORMAL);
    ASSERT_TRUE(gone.ok()) << gone.error;
    EXPECT_EQ(gone.status, 404);
    EXPECT_TRUE(gone.is_error_status());
    EXPECT_EQ(gone.error_kind, HttpErrorKind::http_status);
    EXPECT_EQ(describe_status(gone), "HTTP 404 pour https://www.ebay.fr/missing");
}

TEST_F(HttpSessionTest, EscapesWhatARequestUrlMayNotHoldAsBrowsersDo) {
    // Spaces become %20, é its two UTF-8 bytes %C3%A9 and each quote %22, while & and | stay as
    // they are. The route knows only the escaped form, so the body proves what was sent.
    const auto response =
        session.get("https://www.ebay.fr/itm/yaesu ft 991/récepteur?vue=\"liste\"&x=|", NORMAL);
    ASSERT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(response.text, "trouvé");
    EXPECT_EQ(response.url,
              "https://www.ebay.fr/itm/yaesu%20ft%20991/r%C3%A9cepteur?vue=%22liste%22&x=|");
}

TEST_F(HttpSessionTest, ReportsAnyStatusAsAResponse) {
    const auto response = session.get("https://www.ebay.fr/accepted", NORMAL);
    ASSERT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(response.status, 202);
    EXPECT_FALSE(response.is_error_status());
    EXPECT_EQ(response.error_kind, HttpErrorKind::none);
    EXPECT_EQ(response.text, "vide");
}

TEST_F(HttpSessionTest, BoundsARedirectLoop) {
    const auto response = session.get("https://www.ebay.fr/loop-a", NORMAL);
    EXPECT_FALSE(response.ok());
    EXPECT_EQ(response.error_kind, HttpErrorKind::too_many_redirects) << response.error;
    // The first request plus MAX_REDIRECTS followed ones; the next redirect is refused before
    // anything is sent. The loop alternates between two paths, so both are added up.
    EXPECT_EQ(requests_to("/loop-a").size() + requests_to("/loop-b").size(),
              static_cast<std::size_t>(MAX_REDIRECTS + 1));
}

TEST_F(HttpSessionTest, RefusesSchemesOtherThanHttpAndHttps) {
    // The first two addresses are https and only redirect to a refused scheme; the last two use
    // one from the start. Both ways must end with the same error kind and no text.
    for (const std::string url : {"https://www.ebay.fr/to-ftp", "https://www.ebay.fr/to-file",
                                  "file:///etc/passwd", "ftp://www.ebay.fr/x"}) {
        const auto response = session.get(url, NORMAL);
        EXPECT_FALSE(response.ok()) << url;
        EXPECT_EQ(response.error_kind, HttpErrorKind::refused_scheme) << url << response.error;
        EXPECT_EQ(response.text, "") << url;
    }
}

TEST_F(HttpSessionTest, RefusesACertificateFromAnUnknownAuthority) {
    const auto response = session.get("https://untrusted.example/", NORMAL);
    EXPECT_FALSE(response.ok());
    EXPECT_EQ(response.error_kind, HttpErrorKind::certificate) << response.error;
    // The check fails during the TLS handshake, before any HTTP request is sent: there is no
    // status, and the log stays empty.
    EXPECT_EQ(response.status, 0);
    EXPECT_TRUE(requests_to("/").empty());
}

TEST_F(HttpSessionTest, RefusesTheTestAuthorityWithoutItsBundle) {
    HttpSession system_trust{{web.proxy_url(), ""}};
    // With this variable set, the session could find the test authority after all, so the outcome
    // would depend on the machine.
    if (std::getenv("QUORVANE_CA_BUNDLE") != nullptr) {
        GTEST_SKIP() << "QUORVANE_CA_BUNDLE is set";
    }
    EXPECT_EQ(system_trust.get("https://www.ebay.fr/", NORMAL).error_kind,
              HttpErrorKind::certificate);
}

TEST_F(HttpSessionTest, TakesProxyAndCaBundleFromTheEnvironmentWithoutSettings) {
    const ScopedEnvironment proxy("https_proxy", web.proxy_url());
    const ScopedEnvironment bundle("QUORVANE_CA_BUNDLE", web.ca_bundle());
    HttpSession from_environment;
    const auto response = from_environment.get("https://www.ebay.fr/", NORMAL);
    ASSERT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(response.text, "accueil");
}

// libcurl goes straight to the hosts that no_proxy or NO_PROXY names, unless told otherwise: a
// proxy given in the settings serves them too, one taken from the environment does not. The
// host is this machine's own, so a request that goes around the proxy stays here.
TEST_F(HttpSessionTest, AGivenProxyServesTheHostsThatTheEnvironmentSendsAroundProxies) {
    for (const char* variable : {"no_proxy", "NO_PROXY"}) {
        const ScopedEnvironment every_host(variable, "*");
        const auto given = session.get("https://direct.localhost/", NORMAL);
        ASSERT_TRUE(given.ok()) << variable << ": " << given.error;
        EXPECT_EQ(given.text, "ici") << variable;

        const ScopedEnvironment proxy("https_proxy", web.proxy_url());
        const ScopedEnvironment bundle("QUORVANE_CA_BUNDLE", web.ca_bundle());
        HttpSession from_environment;
        EXPECT_FALSE(from_environment.get("https://direct.localhost/", NORMAL).ok()) << variable;
    }
    // One per variable, both from the given proxy; the sessions built from the environment never
    // reached the fake web.
    EXPECT_EQ(requests_to("/").size(), 2u);
}

TEST_F(HttpSessionTest, ServesPlainHttpThroughTheProxy) {
    const auto response = session.get("http://plain.example/page", NORMAL);
    ASSERT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(response.text, "en clair");
}

TEST_F(HttpSessionTest, FailsWhenNoByteArrivesForTheIdleTime) {
    // /stall sends nothing at all, /late would answer after 3 s. Both pass 400 ms of silence long
    // before the 10 s deadline, and the message names the limit that was hit.
    for (const std::string path : {"/stall", "/late"}) {
        const auto response = session.get("https://www.ebay.fr" + path, QUICK);
        EXPECT_EQ(response.error_kind, HttpErrorKind::timed_out) << path;
        EXPECT_EQ(response.error, "délai d'attente dépassé : aucune donnée reçue pendant 400 ms")
            << path;
        EXPECT_EQ(response.text, "");
    }
}

TEST_F(HttpSessionTest, StartsTheWaitForTheAnswerOnceConnected) {
    // Setting up the connection and waiting for the answer each stay within the idle time,
    // together they do not.
    const RequestTimeouts idle_longer_than_each{std::chrono::milliseconds(1800),
                                                std::chrono::seconds(10)};
    // 1 s for the connection and 1 s for the answer: each is under 1.8 s, their sum of 2 s is not.
    // A single timer over both would fail here.
    const auto response = session.get("https://far.example/", idle_longer_than_each);
    ASSERT_TRUE(response.ok()) << response.error;
    EXPECT_EQ(response.text, "loin");
}

TEST_F(HttpSessionTest, ASlowDripKeepsTheIdleTimerAliveButNotPastTheDeadline) {
    // Five bytes, one each 0.15 s, need longer than the 400 ms idle limit in total, but no single
    // gap reaches it.
    const auto short_drip = session.get("https://www.ebay.fr/drip-short", QUICK);
    ASSERT_TRUE(short_drip.ok()) << short_drip.error;
    EXPECT_EQ(short_drip.text, "12345");

    const RequestTimeouts short_deadline{std::chrono::milliseconds(400),
                                         std::chrono::milliseconds(1500)};
    // 200 bytes at this pace would take about 30 s; the 1.5 s deadline ends the request although
    // data keeps coming.
    const auto endless = session.get("https://www.ebay.fr/drip-endless", short_deadline);
    EXPECT_EQ(endless.error_kind, HttpErrorKind::timed_out) << endless.error;
}

TEST_F(HttpSessionTest, HeaderBytesTricklingInKeepTheIdleTimerAliveOverHttps) {
    // A byte every 40 ms: each header line (up to 40 bytes) takes well over the idle time.
    const auto https = session.get("https://www.ebay.fr/drip-head", QUICK);
    ASSERT_TRUE(https.ok()) << https.error;
    EXPECT_EQ(https.text, "tête lente");

    // Over plain http only a complete header line counts.
    const auto plain = session.get("http://plain.example/drip-head", QUICK);
    // At 40 ms a byte, a line of 17 bytes such as HTTP/1.1 200 OK with its line end takes 0.68 s,
    // beyond the 400 ms limit.
    EXPECT_EQ(plain.error_kind, HttpErrorKind::timed_out) << plain.error;
}

TEST_F(HttpSessionTest, CapsTheDecodedBody) {
    const auto exact = session.get("https://www.ebay.fr/huge-exact", NORMAL);
    ASSERT_TRUE(exact.ok()) << exact.error;
    EXPECT_EQ(exact.text.size(), MAX_BODY_BYTES);

    // Both bodies are one byte over the limit once decoded; the gzip one shows that the count is
    // taken after decompression.
    for (const std::string path : {"/huge-plain", "/huge-gzip"}) {
        const auto response = session.get("https://www.ebay.fr" + path, NORMAL);
        EXPECT_EQ(response.error_kind, HttpErrorKind::too_large) << path;
        EXPECT_EQ(response.error, "réponse trop volumineuse (plus de 16 Mio une fois décompressée)")
            << path;
        EXPECT_EQ(response.text, "");
    }
}

TEST_F(HttpSessionTest, DecodesTheBodyByItsContentType) {
    const auto gzipped = session.get("https://www.ebay.fr/gzip", NORMAL);
    ASSERT_TRUE(gzipped.ok()) << gzipped.error;
    EXPECT_EQ(gzipped.text, "compressé");

    const auto latin1 = session.get("https://www.ebay.fr/latin1", NORMAL);
    ASSERT_TRUE(latin1.ok()) << latin1.error;
    EXPECT_EQ(latin1.content_type, "text/html; charset=ISO-8859-1");
    EXPECT_EQ(latin1.text, "80 €");
}

TEST_F(HttpSessionTest, ReportsCurlsTextWhenTheProxyCannotBeReached) {
    // Nothing is expected to listen on port 1 of this machine, so the connection itself fails;
    // this is a transport error, not a timeout.
    HttpSession unreachable{{"http://127.0.0.1:1", web.ca_bundle()}};
    const auto response = unreachable.get("https://www.ebay.fr/", NORMAL);
    EXPECT_FALSE(response.ok());
    EXPECT_EQ(response.error_kind, HttpErrorKind::transport);
    // The first letter is left out so that both Connect and connect match the text from libcurl.
    EXPECT_THAT(response.error, HasSubstr("onnect"));
}

}  // namespace
}  // namespace quorvane
