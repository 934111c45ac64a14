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
// the watched searches run in the background with a notification for their new ads. A store
// that cannot be opened is said once in the panel; the window then works without it.
// The records and the queries behind the marks run on a StoreWorker, the watch on its own
// thread; only the opening and the panel's own small operations (its list, saving, renaming,
// deleting a saved search) use the store from the user-interface thread.
class StoreFeatures : public QObject {
    Q_OBJECT

  public:
    // Shows how the user is told about a watched search's new ads; `search` is its name.
    using Notifier = std::function<void(const QString& search, const QString& message)>;

    StoreFeatures(const StoreSettings& settings, const EngineSettings& engine_settings,
                  FilterPanel* filters, QLabel* status_line, SoundService& sound,
                  std::function<bool()> busy, QObject* parent = nullptr);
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

    void set_notifier(Notifier notifier) { notifier_ = std::move(notifier); }
    Store* store() const { return store_.get(); }
    SavedSearchesPanel* panel() const { return panel_; }
    BackgroundWatch* watch() const { return watch_.get(); }

  signals:
    // A saved search was chosen: its filters are in the panel, the search is to be run.
    void search_wanted();
    // The user asked to see a watched search's new ads (a click on its notification).
    void news_wanted(const QString& search);
    // The marks of the rows last asked for, by record(), mark() or news_of(): the same ads in
    // the same order. Never those of an earlier request.
    void rows_marked(const MarkedRows& marked);

  private:
    using SharedListings = std::shared_ptr<const std::vector<Listing>>;
    void _announce(const QString& search, const std::vector<AdEvent>& events);
    // Marks `listings` with `events` and the deals, on the worker, for the request `ticket`.
    void _mark(std::uint64_t ticket, SharedListings listings, std::vector<AdEvent> events);

    std::unique_ptr<Store> store_;
    DealSettings deals_;
    FilterPanel* filters_;
    QLabel* status_line_;
    SoundService& sound_;
    SavedSearchesPanel* panel_ = nullptr;
    std::unique_ptr<BackgroundWatch> watch_;
    // The recording and the marks, off this thread; its answers come through the event loop.
    std::unique_ptr<StoreWorker> worker_;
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
