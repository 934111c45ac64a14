#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <fstream>
#include <mutex>

#include "app/background_watch.h"
#include "app/quorvane.h"
#include "app/saved_searches_panel.h"
#include "app_test_support.h"

using quorvane::Listing;
using quorvane::Quorvane;
using quorvane::SearchEngine;
using quorvane::SearchRequest;
using quorvane::Store;
using quorvane::testing::recording_sound_output;
using quorvane::testing::SoundLog;
using quorvane::testing::TemporaryFolder;

namespace {

Listing ad(const std::string& title, std::int64_t price, const std::string& model = "") {
    Listing listing;
    listing.title = title;
    listing.brand = "Icom";
    listing.model = model;
    listing.type = "VHF/UHF";
    listing.price = price;
    listing.currency = "€";
    listing.country = "France";
    listing.platform = "leboncoin";
    listing.url = "https://example.org/" + title;
    listing.date = "2026-12-20";
    return listing;
}

// The listings every search of the test finds, changed by the test between searches.
struct CannedAds {
    std::mutex mutex;
    std::vector<Listing> listings;
    std::vector<SearchRequest> requests;

    void set(std::vector<Listing> next) {
        const std::lock_guard lock(mutex);
        listings = std::move(next);
    }
    std::vector<Listing> search(const SearchRequest& request) {
        const std::lock_guard lock(mutex);
        requests.push_back(request);
        return listings;
    }
};

struct TestWindow {
    std::shared_ptr<SoundLog> sounds = std::make_shared<SoundLog>();
    TemporaryFolder folder;
    std::shared_ptr<CannedAds> ads = std::make_shared<CannedAds>();
    std::unique_ptr<Quorvane> window;

    explicit TestWindow(std::filesystem::path store_file = {}) {
        if (store_file.empty()) {
            store_file = folder.path() / "store.sqlite3";
        }
        std::ofstream(folder.path() / "click.wav") << "RIFF";
        quorvane::StoreSettings store;
        store.file = store_file;
        store.watch_poll = std::chrono::milliseconds(50);
        window = std::make_unique<Quorvane>(true, quorvane::testing::offline_engine_settings(),
                                            recording_sound_output(sounds, folder.path()), nullptr,
                                            store);
        window->set_search_function([ads = ads](SearchEngine&, const SearchRequest& request) {
            return ads->search(request);
        });
    }
    Quorvane* operator->() const { return window.get(); }
    quorvane::SavedSearchesPanel* panel() const { return window->store_features()->panel(); }
    Store& store() const { return *window->store_features()->store(); }

    [[nodiscard]] bool search(std::vector<Listing> listings) {
        ads->set(std::move(listings));
        if (!QTest::qWaitFor([&] { return !window->searching(); }, 10000)) {
            return false;
        }
        window->refresh_search();
        return QTest::qWaitFor([&] { return !window->searching(); }, 10000);
    }
    // The displayed cells of the row whose link is `url`.
    quorvane::ResultRow row_of(const std::string& url) const {
        for (const auto& row : window->results_model().rows()) {
            if (row[9] == url) {
                return row;
            }
        }
        return {};
    }
};

QString item_names(const QListWidget& list) {
    QStringList names;
    for (int i = 0; i < list.count(); ++i) {
        names.push_back(list.item(i)->text());
    }
    return names.join('|');
}

}  // namespace

class SavedSearchesTest : public QObject {
    Q_OBJECT

  private slots:
    void save_rerun_and_delete_a_saved_search();
    void new_ads_and_price_drops_are_marked();
    void a_cheap_ad_of_a_well_known_model_is_a_deal();
    void a_watched_search_announces_its_new_ads_in_the_background();
    void a_refused_store_leaves_a_working_window();
    void the_filter_panel_stays_whole_with_the_store();
};

void SavedSearchesTest::save_rerun_and_delete_a_saved_search() {
    TestWindow w;
    QVERIFY(w.search({ad("IC-705 portable", 900)}));
    w->filters().query->setText("IC-705");
    w->filters().exclude->setText(" panne , , pour pièces");
    QVERIFY(w.panel()->save_as("Portables"));
    QCOMPARE(item_names(*w.panel()->list()), QString("Portables"));
    const auto saved = w.store().find_search("Portables");
    QVERIFY(saved);
    QCOMPARE(saved->request.query, std::string("IC-705"));
    QCOMPARE(saved->request.exclude, (std::vector<std::string>{"panne", "pour pièces"}));

    // The implicit search of the window is never listed nor a name to save under.
    QVERIFY(w.store().find_search(quorvane::WINDOW_SEARCH_NAME));
    QVERIFY(!w.panel()->save_as(QString::fromUtf8(quorvane::WINDOW_SEARCH_NAME.data())));

    // A click re-runs it with its filters, recorded under its name.
    w->reset_filters();
    QVERIFY(QTest::qWaitFor([&] { return !w->searching(); }, 10000));
    QCOMPARE(w->filters().exclude->text(), QString());
    w.panel()->list()->itemClicked(w.panel()->list()->item(0));
    QVERIFY(QTest::qWaitFor([&] { return !w->searching(); }, 10000));
    QCOMPARE(w->filters().query->text(), QString("IC-705"));
    QCOMPARE(w->filters().exclude->text(), QString("panne, pour pièces"));
    QCOMPARE(w.ads->requests.back().exclude, saved->request.exclude);
    QCOMPARE(w.store().find_search("Portables")->run_count, 1);

    QVERIFY(w.panel()->set_watching("Portables", true));
    QCOMPARE(item_names(*w.panel()->list()), QString("Portables · surveillée"));
    QVERIFY(w.panel()->rename("Portables", "IC-705"));
    QVERIFY(w.panel()->remove("IC-705"));
    QCOMPARE(w.panel()->list()->count(), 0);
    QVERIFY(!w.store().find_search("IC-705"));
}

void SavedSearchesTest::new_ads_and_price_drops_are_marked() {
    TestWindow w;
    // The first search is the starting point: nothing is new yet.
    QVERIFY(w.search({ad("A", 520)}));
    QCOMPARE(w.row_of("https://example.org/A")[0], std::string("A"));
    QVERIFY(w.search({ad("A", 450), ad("B", 300)}));
    QCOMPARE(w.row_of("https://example.org/A")[0], std::string("A"));
    QCOMPARE(w.row_of("https://example.org/A")[4], std::string("450 € (au lieu de 520 €)"));
    QCOMPARE(w.row_of("https://example.org/B")[0], std::string("Nouveau · B"));
    QCOMPARE(w.row_of("https://example.org/B")[4], std::string("300 €"));
    // Shown once, no longer new; the same price is no drop.
    QVERIFY(w.search({ad("A", 450), ad("B", 300)}));
    QCOMPARE(w.row_of("https://example.org/B")[0], std::string("B"));
    QCOMPARE(w.row_of("https://example.org/A")[4], std::string("450 €"));
    // Sorting by title gathers the new ones.
    QVERIFY(w.search({ad("A", 450), ad("B", 300), ad("C", 10), ad("D", 20)}));
    w->sort_by("Titre");
    const auto& rows = w->results_model().rows();
    QCOMPARE(rows.back()[0], std::string("Nouveau · D"));
}

void SavedSearchesTest::a_cheap_ad_of_a_well_known_model_is_a_deal() {
    TestWindow w;
    std::vector<Listing> seeds;
    for (const std::int64_t price : {500, 520, 540, 560, 580}) {
        seeds.push_back(ad("seed " + std::to_string(price), price, "IC-7300"));
    }
    quorvane::SavedSearch seed;
    seed.name = "seed";
    w.store().save_search(seed);
    w.store().record_run("seed", seeds);

    // Once recorded, "IC-7300" in either case has seven ads, 416 to 580, median 520, and 416 is
    // 80 % of it.
    QVERIFY(w.search(
        {ad("cheap", 416, "ic-7300"), ad("fair", 425, "IC-7300"), ad("unknown", 10, "FT-818")}));
    QCOMPARE(w.row_of("https://example.org/cheap")[4], std::string("416 € · Bonne affaire"));
    QCOMPARE(w.row_of("https://example.org/fair")[4], std::string("425 €"));
    QCOMPARE(w.row_of("https://example.org/unknown")[4], std::string("10 €"));
    const auto& rows = w->results_model().rows();
    const auto row = static_cast<int>(
        std::find_if(rows.begin(), rows.end(),
                     [](const auto& r) { return r[9] == "https://example.org/cheap"; }) -
        rows.begin());
    const QString tooltip =
        w->results_model().data(w->results_model().index(row, 4), Qt::ToolTipRole).toString();
    QCOMPARE(tooltip, QString("Prix médian de IC-7300 : 520 € sur 7 annonces"));
}

void SavedSearchesTest::a_watched_search_announces_its_new_ads_in_the_background() {
    // Before the window, whose watch may still be searching when the test ends.
    std::mutex mutex;
    std::vector<Listing> found{ad("old", 100)};
    std::vector<std::pair<QString, QString>> notified;
    TestWindow w;
    QVERIFY(w.search({}));
    quorvane::BackgroundWatch* watch = w->store_features()->watch();
    watch->set_min_interval(std::chrono::seconds(0));
    watch->set_search_function(
        [&](SearchEngine&, const SearchRequest&, const std::vector<std::string>&) {
            const std::lock_guard lock(mutex);
            return found;
        });
    w->store_features()->set_notifier([&](const QString& search, const QString& message) {
        notified.emplace_back(search, message);
    });

    quorvane::SavedSearch watched;
    watched.name = "Veille";
    watched.notify = true;
    watched.interval = std::chrono::seconds(1);
    w.store().save_search(watched);

    // The first run is the starting point, announced to nobody.
    QVERIFY(
        QTest::qWaitFor([&] { return w.store().find_search("Veille")->run_count == 1; }, 10000));
    QVERIFY(notified.empty());
    {
        const std::lock_guard lock(mutex);
        found.push_back(ad("fresh", 200));
    }
    QVERIFY(QTest::qWaitFor([&] { return !notified.empty(); }, 10000));
    QCOMPARE(notified.front().first, QString("Veille"));
    QCOMPARE(notified.front().second,
             QString("« Veille » : 1 nouvelle(s) annonce(s), 0 baisse(s) de prix"));

    // Its click shows that search's new ads.
    w->show_watch_news("Veille");
    const auto& rows = w->results_model().rows();
    QCOMPARE(rows.size(), 1u);
    QCOMPARE(rows.front()[0], std::string("Nouveau · fresh"));
}

void SavedSearchesTest::a_refused_store_leaves_a_working_window() {
    TemporaryFolder folder;
    const auto refused = folder.path() / "not-a-store.sqlite3";
    std::ofstream(refused) << "no SQLite file at all";
    TestWindow w(refused);
    QVERIFY(w->store_features()->store() == nullptr);
    QVERIFY(
        w.panel()->message_line()->text().startsWith("Recherches enregistrées indisponibles : "));
    QVERIFY(!w.panel()->save_as("x"));
    QVERIFY(w.search({ad("A", 10)}));
    QCOMPARE(w.row_of("https://example.org/A")[0], std::string("A"));
    std::ifstream kept(refused);
    QCOMPARE(std::string(std::istreambuf_iterator<char>(kept), {}),
             std::string("no SQLite file at all"));
}

void SavedSearchesTest::the_filter_panel_stays_whole_with_the_store() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QCOMPARE(w->size(), QSize(1280, 760));
    auto* scroller = w->filter_panel()->findChild<QScrollArea*>();
    QVERIFY(!scroller->verticalScrollBar()->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return !w->searching(); }, 10000));
}

QTEST_MAIN(SavedSearchesTest)
#include "saved_searches_test.moc"
