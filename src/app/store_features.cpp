/*
 * Links the store to the main window. The constructor opens the store on a thread of its own, and
 * _opened() then creates the worker, hands it the jobs kept in waiting_ and starts the watch. A
 * recorded search goes through two jobs: a write that stores the run, whose answer posts a read
 * that fetches model prices and ends in rows_marked(). Members change on the user-interface thread
 * only, and jobs work on captured copies. ticket_ ties each answer to its request, so marks for
 * rows no longer shown are dropped.
 */
#include "app/store_features.h"

#include <QIcon>
#include <QLabel>
#include <QSystemTrayIcon>
#include <utility>

#include "app/filter_panel.h"
#include "app/qt_text.h"
#include "app/resource_root.h"
#include "app/sound_service.h"
#include "app/store_error_text.h"
#include "services/engine/platform_failures.h"

namespace quorvane {

StoreFeatures::StoreFeatures(const StoreSettings& settings, const EngineSettings& engine_settings,
                             FilterPanel* filters, QLabel* status_line, SoundService& sound,
                             std::function<bool()> busy, QObject* parent)
    : QObject(parent),
      file_(settings.file),
      watch_poll_(settings.watch_poll),
      engine_settings_(engine_settings),
      busy_(std::move(busy)),
      deals_(settings.deals),
      filters_(filters),
      status_line_(status_line),
      sound_(sound) {
    // state_ stays `none` and panel_ null on this path; _usable() then makes record() and mark()
    // do nothing.
    if (file_.empty()) {
        return;  // no store wanted
    }
    panel_ = new SavedSearchesPanel([filters] { return filters->request(); });
    filters_->add_section(panel_);
    connect(panel_, &SavedSearchesPanel::run_requested, this, [this](const SavedSearch& search) {
        chosen_ = search;
        filters_->set_request(search.request);
        emit search_wanted();
    });
    state_ = State::opening;
    opener_ = std::thread([this] {
        std::shared_ptr<Store> store;
        QString failure;
        try {
            store = std::make_shared<Store>(file_);
        } catch (const StoreError& error) {
            failure = to_qstring(store_error_text(error.failure()));
        }
        // Dropped with this object if it is gone by the time the event loop gets to it.
        QMetaObject::invokeMethod(
            this, [this, store, failure] { _opened(store, failure); }, Qt::QueuedConnection);
    });
}

StoreFeatures::~StoreFeatures() {
    // The thread uses file_ and this object, so it must end before the members go. A queued
    // _opened() no longer runs, which is why state_ can still be `opening` below although the
    // store itself was opened.
    if (opener_.joinable()) {
        opener_.join();
    }
    if (state_ == State::opening && !waiting_.empty()) {
        // Closed before the store was open: the worker opens its own and makes the writes (it
        // drops the reads) before it goes.
        worker_ = std::make_unique<StoreWorker>(file_);
        for (auto& [kind, job] : waiting_) {
            worker_->post(kind, std::move(job));
        }
    }
}

void StoreFeatures::_opened(std::shared_ptr<Store> store, const QString& failure) {
    if (store == nullptr) {
        state_ = State::unavailable;
        panel_->unavailable(failure);
        waiting_.clear();
        marking_ = false;  // the marks those jobs were to bring will not come
        return;
    }
    state_ = State::open;
    store_ = std::move(store);
    panel_->open(store_.get());

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_ = new QSystemTrayIcon(
            QIcon(QString::fromStdU16String(
                resource_path("assets/icons/quorvane.ico").generic_u16string())),
            this);
        tray_->show();
        connect(tray_, &QSystemTrayIcon::messageClicked, this,
                [this] { emit news_wanted(last_announced_); });
    }
    // A notifier set before the store opened is kept. In the default one tray_ is null when the
    // system has no tray, and the status line with a sound takes its place.
    if (!notifier_) {
        notifier_ = [this](const QString&, const QString& message) {
            if (tray_ != nullptr) {
                tray_->showMessage(QStringLiteral("Quorvane"), message);
            } else {
                status_line_->setText(message);
                sound_.success();
            }
        };
    }
    worker_ = std::make_unique<StoreWorker>(file_);
    connect(worker_.get(), &StoreWorker::failed, this, [this](const QString& message) {
        status_line_->setText(message);
        marking_ = false;  // the marks that job was to bring will not come
    });
    // The kept jobs go first, in their order: _opened() runs on the user-interface thread, so no
    // _post() slips in before them, and later ones find worker_ and bypass waiting_.
    for (auto& [kind, job] : waiting_) {
        worker_->post(kind, std::move(job));
    }
    waiting_.clear();
    watch_ = std::make_unique<BackgroundWatch>(file_, engine_settings_, busy_);
    connect(watch_.get(), &BackgroundWatch::found, this, &StoreFeatures::_announce);
    connect(
        watch_.get(), &BackgroundWatch::failed, this,
        [this](const QString& search, const QString& message) {
            status_line_->setText(QStringLiteral("Surveillance « %1 » : %2").arg(search, message));
        });
    watch_->start(watch_poll_);
}

void StoreFeatures::_post(StoreWorker::Kind kind, StoreWorker::Job job) {
    if (worker_ != nullptr) {
        worker_->post(kind, std::move(job));
    } else {
        waiting_.emplace_back(kind, std::move(job));
    }
}

bool StoreFeatures::_usable() const {
    return state_ == State::opening || state_ == State::open;
}

void StoreFeatures::record(const std::vector<Listing>& listings, const SearchEngine& engine) {
    if (!_usable()) {
        return;
    }
    const std::uint64_t ticket = ++ticket_;
    marking_ = true;
    // What the worker needs of the engine and of the widgets is taken now: the next search
    // may start before the record runs.
    PlatformAnswers answers;
    answers.page_statuses = engine.page_statuses_snapshot();
    const bool failed = every_platform_failed(engine);
    auto shown = std::make_shared<const std::vector<Listing>>(listings);
    _post(StoreWorker::Kind::write, [this, ticket, shown, answers = std::move(answers), failed,
                                     request = filters_->request(),
                                     chosen = chosen_](Store& store) {
        QString error;
        std::vector<AdEvent> events;
        try {
            std::string name;
            // The run goes under the chosen search only while the filters still equal the request
            // it was chosen with and the store still has it. After an edited filter or a deletion
            // it goes under the window's own search.
            if (chosen && chosen->request == request && store.find_search(chosen->name)) {
                name = chosen->name;
            } else {
                // An existing window search is loaded first, so its other fields are passed back
                // as they were; only name, request and notify are set.
                SavedSearch window = store.find_search(WINDOW_SEARCH_NAME).value_or(SavedSearch{});
                window.name = std::string(WINDOW_SEARCH_NAME);
                window.request = request;
                window.notify = false;
                store.save_search(window);
                name = window.name;
            }
            if (failed) {
                store.record_failed_run(name, answers);  // a failure is no starting point
            } else if (RunRecord record = store.record_run(name, *shown, answers);
                       !record.first_run) {
                events = std::move(record.events);
            }
        } catch (const StoreError& caught) {
            error = to_qstring(store_error_text(caught.failure()));
        }
        std::optional<std::vector<SavedSearch>> searches;
        // This has a try of its own, so the list is read even after the record failed.
        try {
            searches = store.searches();
        } catch (const StoreError&) {
            // The list stays as it was; the panel's own next reload says why.
        }
        return [this, ticket, shown, error, events = std::move(events),
                searches = std::move(searches)]() mutable {
            if (!error.isEmpty()) {
                status_line_->setText(error);
            }
            if (searches) {
                panel_->show_searches(*searches);
            }
            // This runs after an error too, then with no events, so the deals can still be marked
            // and marking_ is cleared in the end.
            _mark(ticket, shown, std::move(events));
        };
    });
}

void StoreFeatures::mark(const std::vector<Listing>& listings) {
    if (_usable()) {
        _mark(++ticket_, std::make_shared<const std::vector<Listing>>(listings), {});
    }
}

MarkedRows StoreFeatures::news_of(const QString& search) {
    const auto found = news_.find(search);
    const std::vector<AdEvent> events =
        found == news_.end() ? std::vector<AdEvent>{} : found->second;
    auto listings = std::make_shared<std::vector<Listing>>();
    for (const AdEvent& event : events) {
        listings->push_back(event.listing);
    }
    // Marked without prices, so the rows can be shown at once; the job posted below repeats it
    // with prices. It must come before `listings` is moved away. A search that was never announced
    // gives no rows.
    MarkedRows marked = marked_rows(*listings, events, {}, deals_);
    if (_usable()) {
        _mark(++ticket_, std::move(listings), events);
    }
    return marked;
}

void StoreFeatures::_mark(std::uint64_t ticket, SharedListings listings,
                          std::vector<AdEvent> events) {
    // If record() takes ticket 1 and news_of() then takes 2, the record's answer arrives here with
    // 1, differs from 2 and stops. The run itself stays recorded.
    if (ticket != ticket_) {
        return;  // other rows are shown by now
    }
    marking_ = true;
    _post(StoreWorker::Kind::read, [this, ticket, listings = std::move(listings),
                                    events = std::move(events), deals = deals_](Store& store) {
        std::vector<ModelPrice> prices;
        try {
            prices = store.model_prices(deals.min_ads);
        } catch (const StoreError&) {
            // The marks are a help: the rows still get those of the run without the deals.
        }
        return [this, ticket, marked = marked_rows(*listings, events, prices, deals)] {
            // Checked again, as another request may have come while the job ran; marking_ then
            // stays set for that newer one.
            if (ticket == ticket_) {
                marking_ = false;
                emit rows_marked(marked);
            }
        };
    });
}

// Both members are set before the notifier runs, since a click on the tray message emits
// last_announced_ and news_of() reads news_. A new announcement for the same search replaces the
// earlier one.
void StoreFeatures::_announce(const QString& search, const std::vector<AdEvent>& events) {
    news_[search] = events;
    last_announced_ = search;
    const auto drops = std::count_if(events.begin(), events.end(), [](const AdEvent& event) {
        return event.kind == AdEventKind::price_drop;
    });
    // An event that is not a price drop counts as a new ad: 5 events with 2 drops give 3 new ads.
    const auto added = static_cast<qsizetype>(events.size()) - drops;
    notifier_(search, QStringLiteral("« %1 » : %2 nouvelle(s) annonce(s), %3 baisse(s) de prix")
                          .arg(search)
                          .arg(added)
                          .arg(drops));
}

}  // namespace quorvane
