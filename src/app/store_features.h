#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app/background_watch.h"
#include "app/result_marks.h"
#include "app/saved_searches_panel.h"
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
    // window's own one, so that the next rows_for() marks what it found.
    void record(const std::vector<Listing>& listings, const SearchEngine& engine);
    // The table rows of `listings` with the marks of the last recorded run and the deals.
    MarkedRows rows_for(const std::vector<Listing>& listings) const;
    // The new ads and drops a watched search last announced, as rows.
    MarkedRows news_of(const QString& search) const;

    void set_notifier(Notifier notifier) { notifier_ = std::move(notifier); }
    Store* store() const { return store_.get(); }
    SavedSearchesPanel* panel() const { return panel_; }
    BackgroundWatch* watch() const { return watch_.get(); }

  signals:
    // A saved search was chosen: its filters are in the panel, the search is to be run.
    void search_wanted();
    // The user asked to see a watched search's new ads (a click on its notification).
    void news_wanted(const QString& search);

  private:
    void _announce(const QString& search, const std::vector<AdEvent>& events);
    std::vector<ModelPrice> _model_prices() const;

    std::unique_ptr<Store> store_;
    DealSettings deals_;
    FilterPanel* filters_;
    QLabel* status_line_;
    SoundService& sound_;
    SavedSearchesPanel* panel_ = nullptr;
    std::unique_ptr<BackgroundWatch> watch_;
    std::optional<SavedSearch> chosen_;  // the saved search last run from the panel
    std::vector<AdEvent> last_events_;
    std::map<QString, std::vector<AdEvent>> news_;
    QString last_announced_;
    Notifier notifier_;
    QSystemTrayIcon* tray_ = nullptr;
};

}  // namespace quorvane
