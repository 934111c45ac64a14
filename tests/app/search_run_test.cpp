/*
 * Drives the main window through whole searches, from the automatic first one to failed, empty,
 * repeated, cancelled and interrupted ones, and checks what the user sees: labels, counters,
 * table, progress window and details panel. The engine works against a fake web or with offline
 * settings, and some tests put a function of their own in place of the search. The window starts
 * its first search by itself, so the tests wait for a search to begin before they wait for it to
 * end; an idle window may simply not have started yet. The last pair of slots checks the progress
 * text on reports made by hand, without a window.
 */
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <atomic>
#include <fstream>
#include <sstream>

#include "app/progress_message.h"
#include "app/progress_window.h"
#include "app/quorvane.h"
#include "app/search_details_window.h"
#include "app_test_support.h"
#include "support/fake_web.h"

using quorvane::Listing;
using quorvane::PlatformReport;
using quorvane::PlatformReports;
using quorvane::ProgressWindow;
using quorvane::Quorvane;
using quorvane::SearchEngine;
using quorvane::SearchRequest;
using quorvane::StatusEntries;
using quorvane::testing::FakeWeb;
using quorvane::testing::MessageBoxCloser;
using quorvane::testing::recording_sound_output;
using quorvane::testing::SoundLog;
using quorvane::testing::TemporaryFolder;

// Lets a whole list of reports be a column of test data, which QTest stores in a QVariant.
Q_DECLARE_METATYPE(PlatformReports)

namespace {

// Read from the source tree, whose path comes from a macro set at build time. If the file can't be
// opened, the parser throws on the missing input and the test can't go on with an empty scenario.
nlohmann::json demo_scenario() {
    std::ifstream in(QUORVANE_SOURCE_DIR "/tests/fakeweb/demo-scenario.json");
    return nlohmann::json::parse(in);
}

// Every host answers after a long wait: a search that is still running when the test acts.
nlohmann::json slow_scenario() {
    // With no routes, the default answers every request, 20 seconds later. Tests that use it end
    // the search themselves, by a cancel or by destroying the window, rather than wait for it.
    return {{"routes", nlohmann::json::array()},
            {"default", {{"status", 200}, {"body", "<html></html>"}, {"delay", 20}}}};
}

// Points the engine's HTTP at the fake web. The tests declare the FakeWeb before the window, so
// the window is destroyed first and the server outlives its requests.
quorvane::EngineSettings settings_for(const FakeWeb& web) {
    quorvane::EngineSettings settings;
    settings.http = web.http_settings();
    return settings;
}

// A window with its recorded sounds. The window is the last member and so the first destroyed,
// while the log and the sounds folder it was given still exist.
struct TestWindow {
    std::shared_ptr<SoundLog> sounds = std::make_shared<SoundLog>();
    TemporaryFolder sounds_dir;
    std::unique_ptr<Quorvane> window;

    explicit TestWindow(quorvane::EngineSettings settings) {
        // The temporary stream is closed at the end of this statement, so the cue's file is
        // complete on disk before the window is built with this folder.
        std::ofstream(sounds_dir.path() / "click.wav") << "RIFF";
        window = std::make_unique<Quorvane>(true, std::move(settings),
                                            recording_sound_output(sounds, sounds_dir.path()));
    }
    // Lets w-> reach the window itself, while w. reaches the sound log and the pointer that the
    // helpers below need.
    Quorvane* operator->() const { return window.get(); }
};

// Two canned ads differ in title, address and platform only. A result of one for eBay and one for
// QTH therefore counts 2 ads and 2 platforms.
Listing canned(const std::string& title, const std::string& platform) {
    Listing ad;
    ad.title = title;
    ad.brand = "Icom";
    ad.type = "VHF/UHF";
    ad.price = 120;
    ad.currency = "€";
    ad.country = "France";
    ad.platform = platform;
    ad.url = "https://example.org/" + title;
    ad.date = "2026-12-20";
    return ad;
}

// The demo's fake web, with one platform (QTH) that stalls far longer than the test waits.
nlohmann::json scenario_with_a_stalled_platform() {
    nlohmann::json scenario = demo_scenario();
    // The loop variable is a reference so that the delay is written into the scenario and not into
    // a copy. The other routes keep their own timing, which lets those platforms end while QTH
    // waits.
    for (nlohmann::json& route : scenario["routes"]) {
        if (route["host"] == "swap.qth.com") {
            route["delay"] = 60;
        }
    }
    return scenario;
}

// The two sources are left at their defaults: the expected progress texts draw on the platform,
// its kind, its count and its failure text only.
PlatformReport report(std::string platform, quorvane::PlatformOutcomeKind kind,
                      std::size_t listings = 0, std::string failure = {}) {
    PlatformReport made;
    made.platform = std::move(platform);
    made.kind = kind;
    made.listings = listings;
    made.failure = std::move(failure);
    return made;
}

// Gives the first entry with that label. A platform without an entry yields nullopt, which differs
// from an empty status; the polling tests turn it into "" so that they just keep waiting.
std::optional<std::string> status_of(const StatusEntries& statuses, const std::string& platform) {
    for (const auto& [label, status] : statuses) {
        if (label == platform) {
            return status;
        }
    }
    return std::nullopt;
}

// The pointer refers to an element of the list that platform_outcomes() gives and is good only as
// long as that element is. A platform without an outcome yields nullptr.
const quorvane::PlatformOutcome* outcome_of(const Quorvane& window, const std::string& platform) {
    for (const quorvane::PlatformOutcome& outcome : window.platform_outcomes()) {
        if (outcome.platform == platform) {
            return &outcome;
        }
    }
    return nullptr;
}

// qWaitFor keeps the event loop running, which the window needs to take in the end of its search;
// a plain sleep would block it. The result is false after 90 seconds, and true at once if no
// search has started, so callers first make sure that one has.
[[nodiscard]] bool wait_until_idle(const Quorvane& window) {
    return QTest::qWaitFor([&] { return !window.searching(); }, 90000);
}

}  // namespace

class SearchRunTest : public QObject {
    Q_OBJECT

  private slots:
    void a_whole_search_against_the_fake_web();
    void the_progress_window_stays_until_the_search_ends();
    void a_failed_search_keeps_the_previous_rows();
    void filters_reach_the_engine_as_typed();
    void an_empty_result_empties_the_table();
    void a_second_search_is_ignored_while_one_runs();
    void closing_the_window_during_a_search_ends_it();
    void cancel_shows_what_the_ended_platforms_found();
    void details_say_why_each_platform_failed();
    void a_search_where_every_platform_failed_says_so();
    void progress_message_shows_the_last_four_statuses_data();
    void progress_message_shows_the_last_four_statuses();
};

void SearchRunTest::a_whole_search_against_the_fake_web() {
    FakeWeb web(demo_scenario());
    TestWindow w(settings_for(web));
    // The window is built but its first search has not sounded its cue: that search starts once
    // the event loop runs, as it does in the wait below.
    QCOMPARE(w.sounds->count("play click.wav"), 0u);

    // The automatic first search: click cue, both texts, the progress window.
    QTRY_VERIFY_WITH_TIMEOUT(w->progress_window() != nullptr, 5000);
    QCOMPARE(w.sounds->count("play click.wav"), 1u);
    QVERIFY(w->searching());
    QCOMPARE(w->status_line()->text(), QString("Recherche d'annonces en cours..."));
    QCOMPARE(w->results_label()->text(), QString("Recherche d'annonces en cours..."));
    ProgressWindow* progress = w->progress_window();
    // The opening message sums up the filters. It has to be read before the next wait, during
    // which the platforms' statuses replace it.
    QCOMPARE(progress->message_label()->text(),
             QString("Mode Turbo | Plateformes : Toutes | Zone : Monde | Recherche : Toutes"));

    // Then the engine's platform statuses, "{label}: {status}" joined by " | ".
    QTRY_VERIFY_WITH_TIMEOUT(
        w->progress_window() == nullptr ||
            !w->progress_window()->message_label()->text().startsWith("Mode Turbo"),
        20000);
    // The search may have ended during the wait, and its progress window with it. There is then no
    // message left to check.
    if (w->progress_window() != nullptr) {
        const QStringList parts = w->progress_window()->message_label()->text().split(" | ");
        // Only the last four platforms are shown. The "En cours : " line may hang on the last
        // part, but it separates its names with commas and so adds no part to the split.
        QVERIFY(!parts.isEmpty() && parts.size() <= 4);
        for (const QString& part : parts) {
            QVERIFY2(part.contains(": "), qPrintable(part));
        }
    }

    QVERIFY(wait_until_idle(*w.window));
    QVERIFY(w->progress_window() == nullptr);
    const std::vector<Listing>& results = w->results();
    QVERIFY(!results.empty());
    QCOMPARE(w->results_model().rowCount(), static_cast<int>(results.size()));
    // The table starts in the same order as the results: its first row is the first listing.
    QCOMPARE(w->results_model().rows()[0], results[0].as_row());

    const quorvane::Stats stats = w->engine().stats(results);
    // The counters are looked up by the names that the engine's stats give, so a stat without a
    // label of its own would show here.
    for (const auto& [name, count] : stats) {
        QCOMPARE(w->stat_label(name)->text(), QString::number(count));
    }
    // The platform count is the last of the stats, and the status line below is built from it. A
    // stat added after it would break this check.
    const qint64 platforms = stats.back().second;
    const QString found = QString("%1 annonces réelles exploitables").arg(results.size());
    QCOMPARE(w->results_label()->text(), found);
    QCOMPARE(w->status_line()->text(),
             QString("%1 | %2 plateformes | zone Monde | liens directs uniquement | mode turbo")
                 .arg(found)
                 .arg(platforms));
    QCOMPARE(w.sounds->count("play click.wav"), 1u);  // no cue when a search ends
}

void SearchRunTest::the_progress_window_stays_until_the_search_ends() {
    FakeWeb web(slow_scenario());
    TestWindow w(settings_for(web));
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(w->progress_window() != nullptr, 5000);
    ProgressWindow* progress = w->progress_window();
    // Size and position are only settled once the window system has shown the window, so the
    // geometry checks wait for that.
    QVERIFY(QTest::qWaitForWindowExposed(progress));
    QCOMPARE(progress->windowTitle(), QString("Recherche en cours"));
    // 460 px wide, at least 160 px tall to hold its message and « Annuler la recherche ».
    QCOMPARE(progress->width(), 460);
    QVERIFY(progress->height() >= 160);
    // Equal minimum and maximum sizes mean that the user can't resize it.
    QCOMPARE(progress->minimumSize(), progress->maximumSize());
    QCOMPARE(progress->windowModality(), Qt::ApplicationModal);
    QVERIFY(progress->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(progress->parentWidget(), w.window.get());
    // A range from 0 to 0 makes a QProgressBar show a busy indicator instead of a percentage.
    QCOMPARE(progress->progress_bar()->minimum(), 0);
    QCOMPARE(progress->progress_bar()->maximum(), 0);
    const QRect screen = progress->screen()->geometry();
    // Centred on its screen: on one that is 1920 px wide and starts at 0, x is (1920 - 460) / 2 =
    // 730.
    QCOMPARE(progress->x(), screen.x() + (screen.width() - 460) / 2);
    QCOMPARE(progress->y(), screen.y() + (screen.height() - progress->height()) / 2);

    // close() returns false when the window refuses it. Neither this nor Escape may hide the
    // progress window while the search runs.
    QVERIFY(!progress->close());
    QTest::keyClick(progress, Qt::Key_Escape);
    // Gives a late effect of the key the time to show before the window is checked again.
    QTest::qWait(50);
    QCOMPARE(w->progress_window(), progress);
    QVERIFY(progress->isVisible());
    QVERIFY(w->searching());
    // Ends the search now instead of after the fake web's slow answers.
    w->engine().cancel();
    QVERIFY(wait_until_idle(*w.window));
    QVERIFY(w->progress_window() == nullptr);
}

void SearchRunTest::a_failed_search_keeps_the_previous_rows() {
    TestWindow w(quorvane::testing::offline_engine_settings());
    // The engine absorbs every platform's failure, so a failure that escapes search is made
    // here on purpose.
    std::atomic<bool> fail{false};
    // Set before the event loop has run, so the automatic first search already uses it. The flag
    // is atomic because the search's thread reads it while the test changes it.
    w->set_search_function([&fail](SearchEngine&, const SearchRequest&) -> std::vector<Listing> {
        if (fail) {
            throw std::runtime_error("le moteur a rendu l'âme <b>!</b>");
        }
        return {canned("a", "eBay"), canned("b", "QTH")};
    });
    QVERIFY(QTest::qWaitFor([&] { return w->searching(); }, 5000));
    QVERIFY(wait_until_idle(*w.window));
    QCOMPARE(w->results_model().rowCount(), 2);

    fail = true;
    // Has to exist before the search fails, since it collects the error box whose icon, title,
    // text and format are checked below.
    MessageBoxCloser closer;
    w->refresh_search();
    QVERIFY(wait_until_idle(*w.window));
    // The box may come up after the window has turned idle, so its arrival is waited for rather
    // than checked once.
    QTRY_COMPARE_WITH_TIMEOUT(closer.boxes().size(), 1u, 5000);
    QCOMPARE(closer.boxes()[0].icon, QMessageBox::Critical);
    QCOMPARE(closer.boxes()[0].title, QString("Recherche annonces"));
    QCOMPARE(closer.boxes()[0].text, QString("le moteur a rendu l'âme <b>!</b>"));
    // The message holds <b> tags. As plain text they are shown as typed; as rich text they would
    // vanish into bold type.
    QCOMPARE(closer.boxes()[0].format, Qt::PlainText);
    QCOMPARE(w->status_line()->text(), QString("Erreur pendant la recherche"));
    QCOMPARE(w->results_label()->text(), QString("Recherche interrompue"));
    QVERIFY(w->progress_window() == nullptr);
    // The two rows of the first search stay, in the table, in the results and in the counters,
    // although the labels report the error.
    QCOMPARE(w->results_model().rowCount(), 2);
    QCOMPARE(w->results().size(), 2u);
    QCOMPARE(w->stat_label("annonces")->text(), QString("2"));

    // The next search runs normally.
    fail = false;
    w->refresh_search();
    QVERIFY(wait_until_idle(*w.window));
    QCOMPARE(w->results_label()->text(), QString("2 annonces réelles exploitables"));
}

void SearchRunTest::filters_reach_the_engine_as_typed() {
    TestWindow w(quorvane::testing::offline_engine_settings());
    std::vector<SearchRequest> requests;  // written by the worker, read once it is joined
    w->set_search_function([&requests](SearchEngine&, const SearchRequest& request) {
        requests.push_back(request);
        return std::vector<Listing>{};
    });
    QVERIFY(QTest::qWaitFor([&] { return w->searching(); }, 5000));
    QVERIFY(wait_until_idle(*w.window));

    const Quorvane::Filters& f = w->filters();
    // Three spaces, which must come through untrimmed both in the progress message and in the
    // request.
    f.query->setText("   ");
    f.brand->setCurrentText("Icom");
    f.zone->setCurrentText("France");
    f.platform->setCurrentText("eBay");
    f.type_filter->setCurrentText("Scanner");
    // The currency sign is dropped on the way: the request has to hold the number 10.
    f.price_min->setText("10 €");
    f.price_max->setText("5");  // below the minimum: passed as it is
    w->refresh_search();
    // No event loop has run since refresh_search, so this also shows that the call itself opens
    // the progress window with the new filters.
    QCOMPARE(w->progress_window()->message_label()->text(),
             QString("Mode Turbo | Plateformes : eBay | Zone : France | Recherche :    "));
    QVERIFY(wait_until_idle(*w.window));
    // The first request is that of the automatic search with the default filters; the second one
    // carries the values typed above.
    QCOMPARE(requests.size(), 2u);
    const SearchRequest& request = requests[1];
    QCOMPARE(request.query, "   ");
    QCOMPARE(request.brand, "Icom");
    QCOMPARE(request.zone, "France");
    QCOMPARE(request.platform, "eBay");
    QCOMPARE(request.type, "Scanner");
    QCOMPARE(request.price_max, std::optional<std::int64_t>(5));
    QCOMPARE(request.price_min, std::optional<std::int64_t>(10));
    QCOMPARE(w->status_line()->text(),
             QString("0 annonces réelles exploitables | 0 plateformes | zone France | liens "
                     "directs uniquement | mode turbo"));
}

void SearchRunTest::an_empty_result_empties_the_table() {
    TestWindow w(quorvane::testing::offline_engine_settings());
    std::atomic<bool> empty{false};
    w->set_search_function([&empty](SearchEngine&, const SearchRequest&) {
        // The first search gives two ads so that the empty one that follows has something to
        // clear.
        return empty ? std::vector<Listing>{}
                     : std::vector<Listing>{canned("a", "eBay"), canned("b", "QTH")};
    });
    QVERIFY(QTest::qWaitFor([&] { return w->searching(); }, 5000));
    QVERIFY(wait_until_idle(*w.window));
    QCOMPARE(w->stat_label("plateformes")->text(), QString("2"));

    empty = true;
    w->refresh_search();
    QVERIFY(wait_until_idle(*w.window));
    QCOMPARE(w->results_model().rowCount(), 0);
    QVERIFY(w->results().empty());
    // Each counter has to go back to 0 and not keep the figure of the search before.
    for (const char* counter : {"annonces", "marques", "types", "pays", "plateformes"}) {
        QCOMPARE(w->stat_label(counter)->text(), QString("0"));
    }
    QCOMPARE(w->results_label()->text(), QString("0 annonces réelles exploitables"));
    // A search that ends without ads is no error: the usual sentence appears with zeros, unlike
    // the message shown when every platform has failed.
    QCOMPARE(w->status_line()->text(),
             QString("0 annonces réelles exploitables | 0 plateformes | zone Monde | liens "
                     "directs uniquement | mode turbo"));
}

void SearchRunTest::a_second_search_is_ignored_while_one_runs() {
    FakeWeb web(slow_scenario());
    TestWindow w(settings_for(web));
    std::atomic<int> searches{0};
    // Counts the calls and then runs the engine's own search, which stays busy on the slow answers
    // while the test tries to start others.
    w->set_search_function([&searches](SearchEngine& engine, const SearchRequest& request) {
        ++searches;
        return engine.search(request);
    });
    QTRY_VERIFY_WITH_TIMEOUT(w->progress_window() != nullptr, 5000);
    const QString message = w->progress_window()->message_label()->text();

    // Three ways to ask for a search while one runs. None may start another, sound the cue again
    // or touch the progress message.
    w->refresh_search();
    w->quick_brand("Icom");
    w->reset_filters();  // still changes the fields
    QCOMPARE(w.sounds->count("play click.wav"), 1u);
    QCOMPARE(w->filters().query->text(), QString());
    QCOMPARE(w->filters().brand->currentText(), QString("Toutes"));
    w->quick_brand("Yaesu");
    // quick_brand still writes the brand into the query field, even though its search is ignored.
    QCOMPARE(w->filters().query->text(), QString("Yaesu"));
    // A new search would put the "Mode Turbo" message back. Whether the text starts that way must
    // therefore be the same before and after the ignored calls.
    QCOMPARE(w->progress_window()->message_label()->text().startsWith("Mode Turbo"),
             message.startsWith("Mode Turbo"));
    // The search's own thread counts it, maybe after the progress window shows.
    QTRY_COMPARE_WITH_TIMEOUT(searches.load(), 1, 5000);
    w->engine().cancel();
    QVERIFY(wait_until_idle(*w.window));
    // Checked again once idle: the ignored requests were dropped, not kept to run after the first
    // one.
    QCOMPARE(searches.load(), 1);
}

void SearchRunTest::closing_the_window_during_a_search_ends_it() {
    FakeWeb web(slow_scenario());
    // Held by a pointer so that the test can destroy the window while the search still runs and
    // the fake web still answers.
    auto w = std::make_unique<TestWindow>(settings_for(web));
    (*w)->show();
    QTRY_VERIFY_WITH_TIMEOUT((*w)->progress_window() != nullptr, 5000);
    // Unlike the progress window, the main window agrees to close in the middle of a search.
    QVERIFY((*w)->close());
    // Destroying the window cancels the engine and joins its worker: this returns long
    // before the fake web's 20 s answers.
    w.reset();
}

void SearchRunTest::cancel_shows_what_the_ended_platforms_found() {
    FakeWeb web(scenario_with_a_stalled_platform());
    TestWindow w(settings_for(web));
    w->show();
    QTRY_VERIFY_WITH_TIMEOUT(w->progress_window() != nullptr, 5000);
    ProgressWindow* progress = w->progress_window();
    QCOMPARE(progress->cancel_button()->text(), QString("Annuler la recherche"));
    // Once some platforms have ended, QTH still waiting for its page.
    QTRY_VERIFY_WITH_TIMEOUT(
        status_of(w->engine().status_snapshot(), "eBay").value_or("").ends_with("directe(s)"),
        20000);
    // eBay has ended with direct listings while QTH is still on its way, so the cancel below meets
    // both kinds of platform.
    QCOMPARE(status_of(w->engine().status_snapshot(), "QTH"),
             std::optional<std::string>("recherche en cours..."));
    QVERIFY(progress->message_label()->text().contains("En cours : "));
    QTest::mouseClick(progress->cancel_button(), Qt::LeftButton);
    QVERIFY(wait_until_idle(*w.window));

    QVERIFY(!w->results().empty());
    QCOMPARE(w->results_model().rowCount(), static_cast<int>(w->results().size()));
    // The listings of the platforms that ended are kept; QTH, stopped before its page came, can
    // have none.
    for (const Listing& listing : w->results()) {
        QVERIFY(listing.platform != "QTH");
    }
    // The suffix tells a partial result from the full count of a search that ran to its end.
    QCOMPARE(
        w->results_label()->text(),
        QString("%1 annonces réelles exploitables (recherche annulée)").arg(w->results().size()));
    QVERIFY2(w->status_line()->text().startsWith("Recherche annulée : "),
             qPrintable(w->status_line()->text()));
    QCOMPARE(status_of(w->engine().status_snapshot(), "QTH"),
             std::optional<std::string>("recherche annulée"));
    QCOMPARE(outcome_of(*w.window, "QTH")->explanation, std::string("recherche annulée"));
    // Stopping on request is not a failure, so QTH must not be counted among the platforms that
    // failed.
    QVERIFY(!outcome_of(*w.window, "QTH")->failed);

    // The next search is not cancelled: it runs to its end.
    w->filters().platform->setCurrentText("eBay");
    // With eBay alone chosen, QTH's stall no longer matters. A cancellation that stuck to the
    // engine would end this run without listings and without the status checked below.
    w->refresh_search();
    QVERIFY(wait_until_idle(*w.window));
    QVERIFY(!w->results().empty());
    QCOMPARE(w->results_label()->text(),
             QString("%1 annonces réelles exploitables").arg(w->results().size()));
    QVERIFY(status_of(w->engine().status_snapshot(), "eBay").value_or("").ends_with("directe(s)"));
}

void SearchRunTest::details_say_why_each_platform_failed() {
    // eBay and LeBonCoin refuse with two different statuses, and the third page answers with a
    // link but no ad. All other requests, those to the web index among them, get the default 404.
    const nlohmann::json scenario{
        {"routes",
         {{{"host", "www.ebay.fr"}, {"path", "/sch/i.html"}, {"status", 403}, {"body", "no"}},
          {{"host", "www.leboncoin.fr"}, {"path", "/recherche"}, {"status", 429}, {"body", "no"}},
          {{"host", "www.radioamateur.org"},
           {"path_prefix", "/annonces/"},
           {"body", "<html><body><a href=\"/aide.php\">Aide</a></body></html>"}}}},
        {"default", {{"status", 404}, {"body", "not found"}}}};
    FakeWeb web(scenario);
    TestWindow w(settings_for(web));
    QVERIFY(QTest::qWaitFor([&] { return w->searching(); }, 5000));
    QVERIFY(wait_until_idle(*w.window));
    QVERIFY(w->details_button()->isEnabled());

    const quorvane::PlatformOutcome* ebay = outcome_of(*w.window, "eBay");
    QVERIFY(ebay != nullptr && ebay->failed);
    // Only the start is compared, because the reason for the web index follows it.
    QVERIFY2(ebay->explanation.starts_with("accès direct impossible : le site refuse l'accès "
                                           "automatisé (HTTP 403)"),
             ebay->explanation.c_str());
    const quorvane::PlatformOutcome* leboncoin = outcome_of(*w.window, "LeBonCoin");
    QVERIFY(leboncoin != nullptr && leboncoin->failed);
    QVERIFY2(leboncoin->explanation.find("le site refuse l'accès automatisé (HTTP 429)") !=
                 std::string::npos,
             leboncoin->explanation.c_str());
    const quorvane::PlatformOutcome* radioamateur = outcome_of(*w.window, "Radioamateur-FR");
    // Its page answered, so it has not failed even though the index gave a 404.
    QVERIFY(radioamateur != nullptr && !radioamateur->failed);
    QVERIFY2(radioamateur->explanation.starts_with("aucune annonce reconnue sur la page"),
             radioamateur->explanation.c_str());

    // The panel shows one row per platform, the failures in words.
    MessageBoxCloser closer;
    QTest::mouseClick(w->details_button(), Qt::LeftButton);
    auto* details = w->findChild<quorvane::SearchDetailsWindow*>();
    QVERIFY(details != nullptr && details->isVisible());
    // One row for each outcome, whether the platform failed or not.
    QCOMPARE(details->table()->topLevelItemCount(),
             static_cast<int>(w->platform_outcomes().size()));
    const QList<QTreeWidgetItem*> rows = details->table()->findItems("eBay", Qt::MatchExactly, 0);
    QCOMPARE(rows.size(), 1);
    // Column 0 is the platform, column 1 its number of listings and column 2 the explanation.
    QCOMPARE(rows[0]->text(1), QString("0"));
    QVERIFY(rows[0]->text(2).contains("HTTP 403"));
    // Escape hides this panel, whereas it has no effect on the progress window.
    QTest::keyClick(details, Qt::Key_Escape);
    QVERIFY(!details->isVisible());
}

void SearchRunTest::a_search_where_every_platform_failed_says_so() {
    // No search function is set here, so the engine's own search runs and every platform fails by
    // itself.
    TestWindow w(quorvane::testing::offline_engine_settings());
    QVERIFY(QTest::qWaitFor([&] { return w->searching(); }, 5000));
    QVERIFY(wait_until_idle(*w.window));
    // The loop below would pass without checking anything if the list were empty.
    QVERIFY(!w->platform_outcomes().empty());
    for (const quorvane::PlatformOutcome& outcome : w->platform_outcomes()) {
        QVERIFY2(outcome.failed, outcome.platform.c_str());
        QVERIFY(!outcome.explanation.empty());
    }
    // Says that nobody answered instead of giving a count of 0, which would read like a search
    // that found no ads.
    QCOMPARE(w->results_label()->text(), QString("Aucune plateforme n'a répondu"));
    QVERIFY(w->status_line()->text().startsWith("Toutes les plateformes ont échoué"));
}

void SearchRunTest::progress_message_shows_the_last_four_statuses_data() {
    using Kind = quorvane::PlatformOutcomeKind;
    QTest::addColumn<PlatformReports>("reports");
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << PlatformReports{} << QString();
    // The first line gives the statuses in the order of the reports; the second, after a line
    // break, names the platforms still searching.
    QTest::newRow("two") << PlatformReports{report("eBay", Kind::direct_listings, 12),
                                            report("QTH", Kind::searching)}
                         << QString(
                                "eBay: 12 annonce(s) directe(s) | QTH: recherche en cours...\n"
                                "En cours : QTH");
    // Of six reports the first line keeps the last four, Subito to HamAds. The second looks at all
    // six, so eBay and LeBonCoin are still named as running after they have dropped out of the
    // first.
    QTest::newRow("still running before the last four")
        << PlatformReports{report("eBay", Kind::searching),
                           report("LeBonCoin", Kind::searching),
                           report("Subito", Kind::nothing_usable),
                           report("Ricardo", Kind::cancelled),
                           report("QTH", Kind::index_listings, 2),
                           report("HamAds", Kind::searching)}
        << QString(
               "Subito: 0 annonce exploitable | Ricardo: recherche annulée | "
               "QTH: 2 annonce(s) via index | HamAds: recherche en cours...\n"
               "En cours : eBay, LeBonCoin, HamAds");
    // Nothing is running any more, so the second line and its line break are left out.
    QTest::newRow("six: the third to the sixth")
        << PlatformReports{report("eBay", Kind::direct_listings, 3),
                           report("LeBonCoin", Kind::nothing_usable),
                           report("Subito", Kind::direct_listings, 1),
                           report("Ricardo", Kind::index_listings, 5),
                           report("QTH", Kind::cancelled),
                           report("HamAds", Kind::failed, 0, "délai dépassé")}
        << QString(
               "Subito: 1 annonce(s) directe(s) | Ricardo: 5 annonce(s) via index | "
               "QTH: recherche annulée | HamAds: erreur : délai dépassé");
    // Only the platform's kind tells that it still runs, not words that its failure may hold.
    QTest::newRow("a failure that reads like a running search")
        << PlatformReports{report("eBay", Kind::failed, 0, "recherche en cours..."),
                           report("QTH", Kind::searching)}
        << QString(
               "eBay: erreur : recherche en cours... | QTH: recherche en cours...\n"
               "En cours : QTH");
}

// progress_message depends on the reports alone, so each row is checked without a window or an
// engine.
void SearchRunTest::progress_message_shows_the_last_four_statuses() {
    QFETCH(PlatformReports, reports);
    QFETCH(QString, message);
    QCOMPARE(quorvane::progress_message(reports), message);
}

// Widgets need a QApplication, which this main function creates before it runs the tests.
QTEST_MAIN(SearchRunTest)
#include "search_run_test.moc"
