#include "app/store_features.h"

#include <QIcon>
#include <QLabel>
#include <QSystemTrayIcon>

#include "app/filter_panel.h"
#include "app/qt_text.h"
#include "app/resource_root.h"
#include "app/sound_service.h"
#include "services/engine/platform_failures.h"

namespace quorvane {

StoreFeatures::StoreFeatures(const StoreSettings& settings, const EngineSettings& engine_settings,
                             FilterPanel* filters, QLabel* status_line, SoundService& sound,
                             std::function<bool()> busy, QObject* parent)
    : QObject(parent),
      deals_(settings.deals),
      filters_(filters),
      status_line_(status_line),
      sound_(sound) {
    QString failure;
    try {
        if (!settings.file.empty()) {
            store_ = std::make_unique<Store>(settings.file);
        }
    } catch (const StoreError& error) {
        failure = to_qstring(error.what());
    }
    if (settings.file.empty()) {
        return;  // no store wanted
    }
    panel_ = new SavedSearchesPanel(store_.get(), [filters] { return filters->request(); });
    if (!failure.isEmpty()) {
        panel_->say(QStringLiteral("Recherches enregistrées indisponibles : ") + failure);
    }
    filters_->add_section(panel_);
    connect(panel_, &SavedSearchesPanel::run_requested, this, [this](const SavedSearch& search) {
        chosen_ = search;
        filters_->set_request(search.request);
        emit search_wanted();
    });
    if (store_ == nullptr) {
        return;
    }

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = new QSystemTrayIcon(
            QIcon(QString::fromStdU16String(
                resource_path("assets/icons/quorvane.ico").generic_u16string())),
            this);
        tray_->show();
        connect(tray_, &QSystemTrayIcon::messageClicked, this,
                [this] { emit news_wanted(last_announced_); });
    }
    notifier_ = [this](const QString&, const QString& message) {
        if (tray_ != nullptr) {
            tray_->showMessage(QStringLiteral("Quorvane"), message);
        } else {
            status_line_->setText(message);
            sound_.success();
        }
    };
    watch_ = std::make_unique<BackgroundWatch>(store_->file(), engine_settings, std::move(busy));
    connect(watch_.get(), &BackgroundWatch::found, this, &StoreFeatures::_announce);
    connect(
        watch_.get(), &BackgroundWatch::failed, this,
        [this](const QString& search, const QString& message) {
            status_line_->setText(QStringLiteral("Surveillance « %1 » : %2").arg(search, message));
        });
    watch_->start(settings.watch_poll);
}

StoreFeatures::~StoreFeatures() = default;

void StoreFeatures::record(const std::vector<Listing>& listings, const SearchEngine& engine) {
    last_events_.clear();
    if (store_ == nullptr) {
        return;
    }
    const SearchRequest request = filters_->request();
    try {
        std::string name;
        if (chosen_ && chosen_->request == request && store_->find_search(chosen_->name)) {
            name = chosen_->name;
        } else {
            SavedSearch window = store_->find_search(WINDOW_SEARCH_NAME).value_or(SavedSearch{});
            window.name = std::string(WINDOW_SEARCH_NAME);
            window.request = request;
            window.notify = false;
            store_->save_search(window);
            name = window.name;
        }
        PlatformAnswers answers;
        answers.page_statuses = engine.page_statuses_snapshot();
        if (every_platform_failed(engine)) {
            store_->record_failed_run(name, answers);  // a failure is no starting point
            return;
        }
        const RunRecord record = store_->record_run(name, listings, answers);
        if (!record.first_run) {
            last_events_ = record.events;
        }
    } catch (const StoreError& error) {
        status_line_->setText(to_qstring(error.what()));
    }
    if (panel_ != nullptr) {
        panel_->reload();
    }
}

MarkedRows StoreFeatures::rows_for(const std::vector<Listing>& listings) const {
    return marked_rows(listings, last_events_, _model_prices(), deals_);
}

MarkedRows StoreFeatures::news_of(const QString& search) const {
    const auto found = news_.find(search);
    if (found == news_.end()) {
        return {};
    }
    std::vector<Listing> listings;
    for (const AdEvent& event : found->second) {
        listings.push_back(event.listing);
    }
    return marked_rows(listings, found->second, _model_prices(), deals_);
}

std::vector<ModelPrice> StoreFeatures::_model_prices() const {
    if (store_ == nullptr) {
        return {};
    }
    try {
        return store_->model_prices(deals_.min_ads);
    } catch (const StoreError&) {
        return {};  // the marks are a help: the rows still show without them
    }
}

void StoreFeatures::_announce(const QString& search, const std::vector<AdEvent>& events) {
    news_[search] = events;
    last_announced_ = search;
    const auto drops = std::count_if(events.begin(), events.end(), [](const AdEvent& event) {
        return event.kind == AdEventKind::price_drop;
    });
    const auto added = static_cast<qsizetype>(events.size()) - drops;
    notifier_(search, QStringLiteral("« %1 » : %2 nouvelle(s) annonce(s), %3 baisse(s) de prix")
                          .arg(search)
                          .arg(added)
                          .arg(drops));
}

}  // namespace quorvane
