#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "app/background_watch.h"
#include "app/result_marks.h"
#include "app/saved_searches_panel.h"
#include "app/store_worker.h"
#include "services/store/store.h"

class QLabel;
class QSystemTrayIcon;

namespace quorvane {

class FilterPanel;
class SoundService;

// Where the store is and how its knowledge shows. No file: the program runs without a store.
struct StoreSettings {
    std::filesystem::path file;
    DealSettings deals;
    std::chrono::milliseconds watch_poll{60 * 1000};
};

// What the main window gains from the store: the saved searches in the filter panel, every
// search of the window recorded and its rows marked (new ads, price drops, good deals), and
// the watched searches run in the background with a notification for their new ads.
// Opening the store checks the whole file and may migrate it: it runs on a thread of its own
// while the window shows, the panel saying it is loading; the records asked for meanwhile wait
// for it, and the watch starts once it is open. A store that cannot be opened is said once in
// the panel; the window then works without it.
// The records and the queries behind the marks run on a StoreWorker, the watch on its own
// thread; only the panel's own small operations (its list, saving, renaming, deleting a saved
// search) use the store from the user-interface thread.
class StoreFeatures : public QObject {
    Q_OBJECT

  public:
    // Shows how the user is told about a watched search's new ads; `search` is its name.
    using Notifier = std::function<void(const QString& search, const QString& message)>;

    StoreFeatures(const StoreSettings& settings, const EngineSettings& engine_settings,
                  FilterPanel* filters, QLabel* status_line, SoundService& sound,
                  std::function<bool()> busy, QObject* parent = nullptr);
    // Waits for the opening if it still runs; the writes asked for meanwhile are still made.
    ~StoreFeatures() override;
    StoreFeatures(const StoreFeatures&) = delete;
    StoreFeatures& operator=(const StoreFeatures&) = delete;

    // Records a finished search of the window under the saved search it was run from, or the
    // window's own one, on the store's worker; rows_marked() then brings the marks of its rows
    // (the new ads and drops this run found, the deals).
    void record(const std::vector<Listing>& listings, const SearchEngine& engine);
    // Asks for the marks of rows that are not recorded (a cancelled search's): the deals only.
    void mark(const std::vector<Listing>& listings);
    // The new ads and drops a watched search last announced, as rows; their deal marks follow
    // through rows_marked().
    MarkedRows news_of(const QString& search);
    // The marks of the rows last asked for are still to come.
    bool _marking() const { return marking_; }
    // The store is still being opened.
    bool _opening() const { return state_ == State::opening; }

    void set_notifier(Notifier notifier) { notifier_ = std::move(notifier); }
    Store* store() const { return store_.get(); }  // none until open
    SavedSearchesPanel* panel() const { return panel_; }
    BackgroundWatch* watch() const { return watch_.get(); }  // none until open

  signals:
    // A saved search was chosen: its filters are in the panel, the search is to be run.
    void search_wanted();
    // The user asked to see a watched search's new ads (a click on its notification).
    void news_wanted(const QString& search);
    // The marks of the rows last asked for, by record(), mark() or news_of(): the same ads in
    // the same order. Never those of an earlier request.
    void rows_marked(const MarkedRows& marked);

  private:
    enum class State { none, opening, open, unavailable };
    using SharedListings = std::shared_ptr<const std::vector<Listing>>;
    // The store opened on the opener thread (or `failure` says why not): starts what needs it.
    void _opened(std::shared_ptr<Store> store, const QString& failure);
    // Posts `job` to the worker, or keeps it for the worker while the store opens.
    void _post(StoreWorker::Kind kind, StoreWorker::Job job);
    // The store is open or opening: what asks for it is done or kept.
    bool _usable() const;
    void _announce(const QString& search, const std::vector<AdEvent>& events);
    // Marks `listings` with `events` and the deals, on the worker, for the request `ticket`.
    void _mark(std::uint64_t ticket, SharedListings listings, std::vector<AdEvent> events);

    std::filesystem::path file_;
    std::chrono::milliseconds watch_poll_;
    EngineSettings engine_settings_;
    std::function<bool()> busy_;
    State state_ = State::none;
    std::shared_ptr<Store> store_;  // the panel's connection
    DealSettings deals_;
    FilterPanel* filters_;
    QLabel* status_line_;
    SoundService& sound_;
    SavedSearchesPanel* panel_ = nullptr;
    std::unique_ptr<BackgroundWatch> watch_;
    // The recording and the marks, off this thread; its answers come through the event loop.
    std::unique_ptr<StoreWorker> worker_;
    // The jobs asked for while the store opens, in their order.
    std::vector<std::pair<StoreWorker::Kind, StoreWorker::Job>> waiting_;
    std::thread opener_;
    std::optional<SavedSearch> chosen_;  // the saved search last run from the panel
    // Each request for marks takes the next ticket; only the last one's marks are shown.
    std::uint64_t ticket_ = 0;
    bool marking_ = false;
    std::map<QString, std::vector<AdEvent>> news_;
    QString last_announced_;
    Notifier notifier_;
    QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace quorvane
