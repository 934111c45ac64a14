#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "app/background_watch.h"
#include "app/quorvane.h"
#include "app/saved_searches_panel.h"
#include "app_test_support.h"
#include "services/store/sqlite.h"
#include "support/fake_web.h"

using quorvane::Listing;
using quorvane::Quorvane;
using quorvane::SearchEngine;
using quorvane::SearchRequest;
using quorvane::Store;
using quorvane::testing::FakeWeb;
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

    explicit TestWindow(
        std::filesystem::path store_file = {},
        quorvane::EngineSettings settings = quorvane::testing::offline_engine_settings(),
        bool wait_for_store = true) {
        if (store_file.empty()) {
            store_file = folder.path() / "store.sqlite3";
        }
        std::ofstream(folder.path() / "click.wav") << "RIFF";
        quorvane::StoreSettings store;
        store.file = store_file;
        store.watch_poll = std::chrono::milliseconds(50);
        window = std::make_unique<Quorvane>(true, std::move(settings),
                                            recording_sound_output(sounds, folder.path()), nullptr,
                                            store);
        window->set_search_function([ads = ads](SearchEngine&, const SearchRequest& request) {
            return ads->search(request);
        });
        // Each test runs and counts its own searches.
        window->_skip_first_search();
        if (wait_for_store) {
            QVERIFY(QTest::qWaitFor([&] { return !window->store_features()->_opening(); }, 10000));
        }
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
        return QTest::qWaitFor([&] { return !window->searching(); }, 10000) && marked();
    }
    // Waits until the rows last shown have their marks: the record has landed.
    [[nodiscard]] bool marked() const {
        return QTest::qWaitFor([&] { return !window->store_features()->_marking(); }, 10000);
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

// Holds the store's write lock from a connection of its own, on a thread of its own, until
// release(): the window's record waits for it meanwhile (up to the busy time-out, far longer
// than a test needs).
class WriteLock {
  public:
    explicit WriteLock(const std::filesystem::path& file) {
        std::promise<void> held;
        std::future<void> taken = held.get_future();
        holder_ =
            std::thread([file, held = std::move(held), released = release_.get_future()]() mutable {
                Store store(file);
                quorvane::SavedSearch lock;
                lock.name = "verrou";
                store.save_search(lock);
                // The transaction of a run stays open while its record is delivered.
                store.record_run("verrou", {ad("verrou", 1)}, {}, quorvane::Shown::leave,
                                 [&](const quorvane::RunRecord&) {
                                     held.set_value();
                                     released.wait();
                                     return false;  // nothing of it is kept
                                 });
            });
        taken.wait();
    }
    ~WriteLock() {
        release();
        holder_.join();
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    void release() {
        if (!released_) {
            released_ = true;
            release_.set_value();
        }
    }

  private:
    std::promise<void> release_;
    bool released_ = false;
    std::thread holder_;
};

// Keeps every other connection out of the store, even its readers, until it goes: a store
// that takes long to open.
class ExclusiveLock {
  public:
    explicit ExclusiveLock(const std::filesystem::path& file) : db_(file) {
        db_.execute("PRAGMA locking_mode = EXCLUSIVE");
        db_.execute("BEGIN EXCLUSIVE");
    }

  private:
    quorvane::SqliteDatabase db_;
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
    void the_rows_show_at_once_and_their_marks_when_the_record_lands();
    void only_the_latest_search_gets_its_marks();
    void a_store_error_reaches_the_status_line();
    void closing_while_a_record_waits_keeps_the_run();
    void a_cancelled_search_is_not_recorded();
    void a_watched_search_announces_its_new_ads_in_the_background();
    void a_refused_store_leaves_a_working_window();
    void the_window_shows_while_the_store_opens();
    void closing_while_the_store_opens_keeps_the_run();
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
    QVERIFY(w.marked());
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

void SavedSearchesTest::the_rows_show_at_once_and_their_marks_when_the_record_lands() {
    TestWindow w;
    QVERIFY(w.search({ad("A", 520), ad("M", 10)}));
    WriteLock lock(w.folder.path() / "store.sqlite3");
    // The record waits for the lock on the store's worker; the window does not.
    w.ads->set({ad("A", 450), ad("B", 300), ad("M", 10)});
    w->refresh_search();
    QVERIFY(QTest::qWaitFor([&] { return !w->searching(); }, 10000));
    QCOMPARE(w->stat_label("annonces")->text(), QString("3"));
    QCOMPARE(w->status_line()->text().left(32), QString("3 annonces réelles exploitables "));
    QCOMPARE(w.row_of("https://example.org/B")[0], std::string("B"));
    QCOMPARE(w.row_of("https://example.org/A")[4], std::string("450 €"));
    QVERIFY(w->store_features()->_marking());
    // Sorted meanwhile: the marks find their rows, and the table is sorted with them.
    w->sort_by("Titre");
    QCOMPARE(w->results_model().rows()[1][0], std::string("B"));

    lock.release();
    QVERIFY(w.marked());
    QCOMPARE(w.row_of("https://example.org/B")[0], std::string("Nouveau · B"));
    QCOMPARE(w.row_of("https://example.org/A")[4], std::string("450 € (au lieu de 520 €)"));
    QCOMPARE(w.row_of("https://example.org/M")[0], std::string("M"));
    QCOMPARE(w->results_model().rows()[2][0], std::string("Nouveau · B"));
}

void SavedSearchesTest::only_the_latest_search_gets_its_marks() {
    TestWindow w;
    QVERIFY(w.search({ad("A", 520)}));
    QSignalSpy marks(w->store_features(), &quorvane::StoreFeatures::rows_marked);
    {
        // Both records wait for the lock: the first search's answer comes when the second
        // search's rows are shown.
        WriteLock lock(w.folder.path() / "store.sqlite3");
        w.ads->set({ad("A", 450), ad("B", 300)});
        w->refresh_search();
        QVERIFY(QTest::qWaitFor([&] { return !w->searching(); }, 10000));
        w.ads->set({ad("A", 450), ad("B", 300), ad("C", 50)});
        w->refresh_search();
        QVERIFY(QTest::qWaitFor([&] { return !w->searching(); }, 10000));
        // The user picks a row meanwhile.
        w->tree()->selectionModel()->select(
            w->results_model().index(2, 0),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The first record found B new and A cheaper; for the second, only C is news.
    QTRY_COMPARE_WITH_TIMEOUT(marks.count(), 1, 10000);
    QCOMPARE(w.row_of("https://example.org/A")[4], std::string("450 €"));
    QCOMPARE(w.row_of("https://example.org/B")[0], std::string("B"));
    QCOMPARE(w.row_of("https://example.org/C")[0], std::string("Nouveau · C"));
    // The marks leave the selection as it was.
    QCOMPARE(w->_selected_values().value_or(quorvane::ResultRow{})[0], std::string("Nouveau · C"));
    QVERIFY(!w->store_features()->_marking());
    QCOMPARE(w.store().find_search(quorvane::WINDOW_SEARCH_NAME)->run_count, 3);
}

void SavedSearchesTest::a_store_error_reaches_the_status_line() {
    TestWindow w;
    QVERIFY(w.search({ad("A", 520)}));
    {
        quorvane::SqliteDatabase db(w.folder.path() / "store.sqlite3");
        db.execute(
            "CREATE TRIGGER refuse_ads BEFORE INSERT ON ads "
            "BEGIN SELECT RAISE(ABORT, 'disque plein'); END");
    }
    QVERIFY(w.search({ad("A", 450), ad("B", 300)}));
    // In French, SQLite's own words after.
    QCOMPARE(
        w->status_line()->text(),
        QString::fromStdString("impossible d'utiliser la base locale " +
                               (w.folder.path() / "store.sqlite3").string() + " : disque plein"));
    // Nothing of the run is kept, and its rows show without marks.
    QCOMPARE(w.store().find_search(quorvane::WINDOW_SEARCH_NAME)->run_count, 1);
    QCOMPARE(w.row_of("https://example.org/B")[0], std::string("B"));
}

void SavedSearchesTest::closing_while_a_record_waits_keeps_the_run() {
    TestWindow w;
    const auto file = w.folder.path() / "store.sqlite3";
    QVERIFY(w.search({ad("A", 520)}));
    WriteLock lock(file);
    w.ads->set({ad("A", 450), ad("B", 300)});
    w->refresh_search();
    QVERIFY(QTest::qWaitFor([&] { return !w->searching(); }, 10000));
    QVERIFY(w->store_features()->_marking());
    // The lock goes while the window closes: its worker finishes the record, whose answer
    // never reaches the widgets that are gone.
    std::thread release([&lock] { lock.release(); });
    w->close();
    w.window.reset();
    release.join();
    QTest::qWait(0);  // let any stray answer through the event loop

    Store store(file);
    QCOMPARE(store.find_search(quorvane::WINDOW_SEARCH_NAME)->run_count, 2);
    QCOMPARE(store.history().size(), 3u);  // A at 520 and at 450, B at 300
}

void SavedSearchesTest::a_cancelled_search_is_not_recorded() {
    // Every host answers long after the test: the engine's search runs until it is cancelled.
    FakeWeb web({{"routes", nlohmann::json::array()},
                 {"default", {{"status", 200}, {"body", "<html></html>"}, {"delay", 20}}}});
    quorvane::EngineSettings settings;
    settings.http = web.http_settings();
    TestWindow w({}, settings);
    QVERIFY(w.search({ad("A", 520)}));
    QVERIFY(w.search({ad("A", 450), ad("B", 300)}));
    QCOMPARE(w.row_of("https://example.org/B")[0], std::string("Nouveau · B"));

    // Cancelled, it shows the same ads again: nothing is new for it, nor for the next search.
    w->set_search_function([ads = w.ads](SearchEngine& engine, const SearchRequest& request) {
        engine.search(request);
        return ads->search(request);
    });
    w->refresh_search();
    w->cancel_search();
    QVERIFY(QTest::qWaitFor([&] { return !w->searching(); }, 20000));
    QVERIFY(w.marked());
    QVERIFY(w->results_label()->text().endsWith("(recherche annulée)"));
    QCOMPARE(w.row_of("https://example.org/B")[0], std::string("B"));
    QCOMPARE(w.row_of("https://example.org/A")[4], std::string("450 €"));
    QCOMPARE(w.store().find_search(quorvane::WINDOW_SEARCH_NAME)->run_count, 2);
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
    // Said in the window's words, not in the command line's English.
    QCOMPARE(w.panel()->message_line()->text(),
             QString::fromStdString("Recherches enregistrées indisponibles : " + refused.string() +
                                    " refusé : ce n'est pas une base de Quorvane, ou elle est "
                                    "endommagée ; le fichier reste tel quel"));
    QVERIFY(!w.panel()->save_as("x"));
    QVERIFY(w.search({ad("A", 10)}));
    QCOMPARE(w.row_of("https://example.org/A")[0], std::string("A"));
    std::ifstream kept(refused);
    QCOMPARE(std::string(std::istreambuf_iterator<char>(kept), {}),
             std::string("no SQLite file at all"));
}

void SavedSearchesTest::the_window_shows_while_the_store_opens() {
    TemporaryFolder folder;
    const auto file = folder.path() / "store.sqlite3";
    {
        Store store(file);
        quorvane::SavedSearch saved;
        saved.name = "Portables";
        store.save_search(saved);
    }
    auto lock = std::make_unique<ExclusiveLock>(file);
    TestWindow w(file, quorvane::testing::offline_engine_settings(), false);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QVERIFY(w->store_features()->_opening());
    QCOMPARE(w.panel()->message_line()->text(), QString("Chargement des recherches enregistrées…"));
    QCOMPARE(w.panel()->list()->count(), 0);
    QVERIFY(!w.panel()->save_as("x"));
    QVERIFY(w->store_features()->watch() == nullptr);
    // A search that ends meanwhile keeps its record for the store.
    w.ads->set({ad("A", 520)});
    w->refresh_search();
    QVERIFY(QTest::qWaitFor([&] { return !w->searching(); }, 10000));
    QCOMPARE(w.row_of("https://example.org/A")[0], std::string("A"));
    QVERIFY(w->store_features()->_marking());

    lock.reset();
    QVERIFY(w.marked());
    QVERIFY(!w->store_features()->_opening());
    QCOMPARE(item_names(*w.panel()->list()), QString("Portables"));
    QVERIFY(w.panel()->message_line()->isHidden());
    QVERIFY(w->store_features()->watch() != nullptr);
    QCOMPARE(w.store().find_search(quorvane::WINDOW_SEARCH_NAME)->run_count, 1);
}

void SavedSearchesTest::closing_while_the_store_opens_keeps_the_run() {
    TemporaryFolder folder;
    const auto file = folder.path() / "store.sqlite3";
    { Store store(file); }
    auto lock = std::make_unique<ExclusiveLock>(file);
    TestWindow w(file, quorvane::testing::offline_engine_settings(), false);
    w.ads->set({ad("A", 520)});
    w->refresh_search();
    QVERIFY(QTest::qWaitFor([&] { return !w->searching(); }, 10000));
    QVERIFY(w->store_features()->_opening());
    // The lock goes while the window closes, which waits for the opening and then the record.
    std::thread release([&lock] { lock.reset(); });
    w->close();
    w.window.reset();
    release.join();
    QTest::qWait(0);  // let any stray answer through the event loop

    Store store(file);
    const auto window_search = store.find_search(quorvane::WINDOW_SEARCH_NAME);
    QVERIFY(window_search);
    QCOMPARE(window_search->run_count, 1);
    QCOMPARE(store.history().size(), 1u);
}

void SavedSearchesTest::the_filter_panel_stays_whole_with_the_store() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QCOMPARE(w->size(), QSize(1280, 760));
    auto* scroller = w->filter_panel()->findChild<QScrollArea*>();
    // The panel lost its loading line when the store opened: its new layout may still be
    // queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QVERIFY(!scroller->verticalScrollBar()->isVisible());
    QVERIFY(QTest::qWaitFor([&] { return !w->searching(); }, 10000));
}

QTEST_MAIN(SavedSearchesTest)
#include "saved_searches_test.moc"
