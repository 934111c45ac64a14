/*
 * Checks how the reports of a search become one outcome per platform, with its row count, its
 * failed flag and its French explanation. Small builders make source outcomes and platform reports
 * by hand, the _data slots lay them out as rows, and the slot of the same name runs
 * platform_outcomes or plain_failure on each row. The expected texts are compared whole, so a
 * change of wording in the app has to be made here too. The last test takes its reports from an
 * engine that searches a fake web, so there the failures come out of HTTP and libcurl themselves.
 */
#include "app/search_details.h"

#include <QTest>

#include "services/engine/platform_failures.h"
#include "services/engine/search_engine.h"
#include "support/fake_web.h"

using quorvane::HttpErrorKind;
using quorvane::Listing;
using quorvane::PlatformOutcome;
using quorvane::PlatformOutcomeKind;
using quorvane::PlatformReport;
using quorvane::PlatformReports;
using quorvane::SourceOutcome;
using quorvane::SourceOutcomeKind;

// QTest keeps each column value in a QVariant, so addColumn and QFETCH need these types known to
// Qt. The macro specializes a Qt template and has to stay outside the anonymous namespace.
Q_DECLARE_METATYPE(PlatformReport)
Q_DECLARE_METATYPE(SourceOutcome)

namespace {

// A source that served its page. One such source is enough to keep a platform without listings
// from counting as failed.
SourceOutcome answered() {
    return {SourceOutcomeKind::answered, 200, HttpErrorKind::none, {}};
}

// The status goes into the field and into the description, next to an address. The expected words
// show the status but not the address: refused(404) has to read "page introuvable (HTTP 404)", so
// a description passed on as it is would fail the comparison.
SourceOutcome refused(long status) {
    return {SourceOutcomeKind::error_status, status, HttpErrorKind::http_status,
            "HTTP " + std::to_string(status) + " pour https://x.example/"};
}

// 202 is a success code in HTTP and the error kind is none, so only the outcome's kind tells that
// nothing was served.
SourceOutcome rate_limited() {
    return {SourceOutcomeKind::rate_limited, 202, HttpErrorKind::none,
            "HTTP 202 : le service limite les requêtes, aucun résultat servi pour https://x/"};
}

// Status 0 stands for no HTTP answer at all. The description is a parameter because several
// expected texts contain it word for word.
SourceOutcome no_page(HttpErrorKind why, const std::string& description) {
    return {SourceOutcomeKind::failed, 0, why, description};
}

// The platform is fixed to "Subito", the name that the tests give to the matching result rows. An
// index left out is a default SourceOutcome, as for a source that was not asked.
PlatformReport report(PlatformOutcomeKind kind, std::size_t listings, SourceOutcome direct,
                      SourceOutcome index = {}, std::string failure = {}) {
    return {"Subito", kind, listings, std::move(failure), std::move(direct), std::move(index)};
}

// Only the platform is filled in, since the expected row count depends on nothing else.
std::vector<Listing> rows_of(const std::string& platform, std::size_t count) {
    std::vector<Listing> rows(count);
    for (Listing& row : rows) {
        row.platform = platform;
    }
    return rows;
}

}  // namespace

// QTest runs the private slots and pairs a test with its _data slot by name alone. Renaming one of
// a pair without the other leaves the test without its rows.
class SearchDetailsTest : public QObject {
    Q_OBJECT

  private slots:
    void each_kind_of_outcome_in_words_data();
    void each_kind_of_outcome_in_words();
    void every_platform_failed_only_when_each_one_did();
    void plain_failures_data();
    void plain_failures();
    void details_of_a_search_where_sites_fail_in_their_own_words();
};

// The column names and types have to match the QFETCH lines of the test, which looks them up at
// run time.
void SearchDetailsTest::each_kind_of_outcome_in_words_data() {
    QTest::addColumn<PlatformReport>("report");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("explanation");
    // The report counts 3 listings but 2 rows are left in the results: the outcome's count has to
    // be 2 while the explanation keeps the 3 that were found.
    QTest::newRow("direct listings, fewer rows after the merge")
        << report(PlatformOutcomeKind::direct_listings, 3, answered()) << 2 << false
        << "3 annonce(s) directe(s)";
    // Listings from the index make the platform a success, yet the reason why its page gave none
    // still follows them.
    QTest::newRow("index listings after a page in trouble")
        << report(PlatformOutcomeKind::index_listings, 1, refused(503), answered()) << 1 << false
        << "1 annonce(s) via index ; accès direct impossible : le site est en panne ou surchargé "
           "(HTTP 503)";
    QTest::newRow("a page without ads")
        << report(PlatformOutcomeKind::nothing_usable, 0, answered(), answered()) << 0 << false
        << "aucune annonce reconnue sur la page";
    // The page answered, so the refused index adds its reason to the text without making the
    // platform failed.
    QTest::newRow("a page without ads and a rate-limited index")
        << report(PlatformOutcomeKind::nothing_usable, 0, answered(), rate_limited()) << 0 << false
        << "aucune annonce reconnue sur la page ; index web impossible : le moteur de recherche "
           "limite les requêtes (HTTP 202)";
    // With neither source answering the platform has failed, and both reasons appear, the direct
    // one first, joined by " ; ".
    QTest::newRow("both sources failed")
        << report(PlatformOutcomeKind::nothing_usable, 0, refused(403),
                  no_page(HttpErrorKind::timed_out,
                          "délai d'attente dépassé : aucune donnée reçue pendant 14000 ms"))
        << 0 << true
        << "accès direct impossible : le site refuse l'accès automatisé (HTTP 403) ; index web "
           "impossible : délai d'attente dépassé : aucune donnée reçue pendant 14000 ms";
    // Neither source answered here either, but a cancelled report is no failure: one short phrase
    // replaces the two reasons and failed stays false.
    QTest::newRow("cancelled while its requests were in flight")
        << report(PlatformOutcomeKind::cancelled, 0,
                  no_page(HttpErrorKind::cancelled, "requête annulée"),
                  no_page(HttpErrorKind::cancelled, "requête annulée"))
        << 0 << false << "recherche annulée";
    QTest::newRow("no source to ask") << report(PlatformOutcomeKind::nothing_usable, 0, {}) << 0
                                      << false << "aucune annonce reconnue sur la page";
    // Texts that read like the engine's own words are taken as they are.
    QTest::newRow("a task failure that reads like a refusal")
        << report(PlatformOutcomeKind::failed, 0, answered(), {},
                  "HTTP 503 pour https://x.example/ : accès direct impossible (x)")
        << 0 << true << "HTTP 503 pour https://x.example/ : accès direct impossible (x)";
    // The words come from the error kind, and libcurl's own text follows them after " : ". The
    // index's 404 gets the same wording as a page's 404 would.
    QTest::newRow("a certificate naming a host that reads like a connection failure")
        << report(PlatformOutcomeKind::nothing_usable, 0,
                  no_page(HttpErrorKind::certificate,
                          "SSL: no alternative certificate subject name matches target host "
                          "name 'connect.example'"),
                  refused(404))
        << 0 << true
        << "accès direct impossible : connexion sécurisée refusée (certificat ou TLS) : SSL: no "
           "alternative certificate subject name matches target host name 'connect.example' ; "
           "index web impossible : page introuvable (HTTP 404)";
}

void SearchDetailsTest::each_kind_of_outcome_in_words() {
    QFETCH(PlatformReport, report);
    QFETCH(int, rows);
    QFETCH(bool, failed);
    QFETCH(QString, explanation);
    std::vector<Listing> results = rows_of("Subito", static_cast<std::size_t>(rows));
    const std::vector<Listing> others = rows_of("eBay", 2);
    // The two eBay rows have no report. They must neither add an outcome nor swell Subito's count,
    // hence the size of 1 and the count equal to rows below.
    results.insert(results.end(), others.begin(), others.end());

    const std::vector<PlatformOutcome> outcomes = quorvane::platform_outcomes({report}, results);
    QCOMPARE(outcomes.size(), 1u);
    QCOMPARE(outcomes[0].platform, std::string("Subito"));
    QCOMPARE(outcomes[0].listings, static_cast<std::size_t>(rows));
    QCOMPARE(outcomes[0].failed, failed);
    QCOMPARE(QString::fromStdString(outcomes[0].explanation), explanation);
    // platform_failed judges the bare report, and with a single platform every_platform_failed has
    // to come to the same verdict.
    QCOMPARE(quorvane::platform_failed(report), failed);
    QCOMPARE(quorvane::every_platform_failed(outcomes), failed);
}

void SearchDetailsTest::every_platform_failed_only_when_each_one_did() {
    const PlatformReport down =
        report(PlatformOutcomeKind::nothing_usable, 0, refused(503), refused(503));
    // Same failure under another name, so that the list holds two distinct platforms.
    PlatformReport also_down = down;
    also_down.platform = "eBay";
    const PlatformReport empty_page =
        report(PlatformOutcomeKind::nothing_usable, 0, answered(), answered());
    // A plain "all of them failed" would be true of an empty list. With no platform at all the
    // answer has to be no.
    QVERIFY(!quorvane::every_platform_failed(quorvane::platform_outcomes({}, {})));
    QVERIFY(quorvane::every_platform_failed(quorvane::platform_outcomes({down, also_down}, {})));
    // One platform whose page answered, even without ads, is enough to make the answer no.
    QVERIFY(!quorvane::every_platform_failed(quorvane::platform_outcomes({down, empty_page}, {})));
}

void SearchDetailsTest::plain_failures_data() {
    QTest::addColumn<SourceOutcome>("source");
    QTest::addColumn<QString>("words");
    // Written out in full so that the description holds an address with a query string, which must
    // not reach the user's text.
    QTest::newRow("403") << SourceOutcome{SourceOutcomeKind::error_status, 403,
                                          HttpErrorKind::http_status,
                                          "HTTP 403 pour https://www.ebay.fr/sch/i.html?_nkw=x"}
                         << "le site refuse l'accès automatisé (HTTP 403)";
    QTest::newRow("429") << refused(429) << "le site refuse l'accès automatisé (HTTP 429)";
    QTest::newRow("404") << refused(404) << "page introuvable (HTTP 404)";
    QTest::newRow("410") << refused(410) << "page introuvable (HTTP 410)";
    QTest::newRow("503") << refused(503) << "le site est en panne ou surchargé (HTTP 503)";
    // 451 has no wording of its own and falls back to the general one, which still gives the
    // status.
    QTest::newRow("another refusal") << refused(451) << "réponse refusée par le site (HTTP 451)";
    QTest::newRow("202 of the web index")
        << rate_limited() << "le moteur de recherche limite les requêtes (HTTP 202)";
    // The description already says in French what happened, so it comes through unchanged, with no
    // words put before it.
    QTest::newRow("time-out")
        << no_page(HttpErrorKind::timed_out,
                   "délai d'attente dépassé : aucune donnée reçue pendant 14000 ms")
        << "délai d'attente dépassé : aucune donnée reçue pendant 14000 ms";
    // This row and the last one share the transport kind. Only the text tells them apart: an
    // unresolved host gets a French lead before libcurl's words, while "exception inconnue" stays
    // as it is.
    QTest::newRow("no such host")
        << no_page(HttpErrorKind::transport, "Could not resolve host: www.example.org")
        << "site introuvable (nom de domaine inconnu) : Could not resolve host: www.example.org";
    // The request's own description gives way to the wording used for a cancelled search.
    QTest::newRow("cancelled") << no_page(HttpErrorKind::cancelled, "requête annulée")
                               << "recherche annulée";
    QTest::newRow("a redirect to a refused scheme")
        << no_page(HttpErrorKind::refused_scheme,
                   "Protocol \"ftp\" not supported or disabled in libcurl")
        << "Protocol \"ftp\" not supported or disabled in libcurl";
    QTest::newRow("anything else")
        << no_page(HttpErrorKind::transport, "exception inconnue") << "exception inconnue";
}

void SearchDetailsTest::plain_failures() {
    QFETCH(SourceOutcome, source);
    QFETCH(QString, words);
    QCOMPARE(QString::fromStdString(quorvane::plain_failure(source)), words);
}

// Zone Italie asks Subito and eBay. Subito's page redirects to a host whose certificate names
// another one, and libcurl's text of that failure names the host, which holds a piece of its
// words for connection failures; the web index rate-limits; eBay refuses.
void SearchDetailsTest::details_of_a_search_where_sites_fail_in_their_own_words() {
    // The index's 202 comes with an HTML body, so the engine has to take the status, not the
    // presence of a page, as the sign of rate limiting.
    const nlohmann::json scenario{
        {"routes",
         {{{"host", "www.subito.it"}, {"redirect", "https://connect.example/"}},
          {{"host", "www.ebay.it"}, {"status", 403}, {"body", "non"}},
          {{"host", "html.duckduckgo.com"}, {"status", 202}, {"body", "<html></html>"}}}},
        {"wrong_host_certificates", {"connect.example"}}};
    // Declared before the engine and so destroyed after it: the fake web is there for as long as
    // the engine may send requests.
    quorvane::testing::FakeWeb web(scenario);
    quorvane::EngineSettings settings;
    settings.http = web.http_settings();
    quorvane::SearchEngine engine(settings);
    QVERIFY(engine.search("yaesu", "Toutes", "Italie").empty());

    // The search has just been checked to return nothing, so an empty result list stands in for
    // its rows.
    const std::vector<PlatformOutcome> outcomes =
        quorvane::platform_outcomes(engine.reports_snapshot(), {});
    QCOMPARE(outcomes.size(), 2u);
    for (const PlatformOutcome& outcome : outcomes) {
        QVERIFY2(outcome.failed, outcome.platform.c_str());
        const std::string index_words =
            "index web impossible : le moteur de recherche limite les requêtes (HTTP 202)";
        // Both platforms fall back to the same web index host, so both explanations end with the
        // same words.
        QVERIFY2(outcome.explanation.ends_with(index_words), outcome.explanation.c_str());
        if (outcome.platform == "Subito") {
            // libcurl's text for a certificate mismatch varies with its version and TLS library.
            // Only the app's own lead and the quoted host name are compared.
            QVERIFY2(outcome.explanation.starts_with(
                         "accès direct impossible : connexion sécurisée refusée (certificat ou "
                         "TLS) : "),
                     outcome.explanation.c_str());
            QVERIFY(outcome.explanation.find("'connect.example'") != std::string::npos);
        } else {
            // No libcurl text enters into this one, so it can be compared whole.
            QCOMPARE(outcome.explanation,
                     "accès direct impossible : le site refuse l'accès automatisé (HTTP 403) ; " +
                         index_words);
        }
    }
    QVERIFY(quorvane::every_platform_failed(outcomes));
    // The overload that takes the engine has to agree with the verdict drawn from the outcomes
    // above.
    QVERIFY(quorvane::every_platform_failed(engine));
}

// Nothing here uses a widget, so the main function creates no GUI application. The .moc include is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(SearchDetailsTest)
#include "search_details_test.moc"
