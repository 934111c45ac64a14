// The search run of the main window: filters to a worker thread, the progress window while
// it runs, and the outcome into the table, the counters and the status texts.
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <exception>
#include <system_error>
#include <utility>

#include "app/message_box.h"
#include "app/progress_message.h"
#include "app/progress_window.h"
#include "app/quorvane.h"

namespace quorvane {

namespace {

// The first look comes sooner than the later ones, so that a quick search or a failed start shows
// its outcome early.
constexpr int FIRST_POLL_DELAY_MS = 200;
constexpr int POLL_INTERVAL_MS = 250;

const QString SEARCHING_TEXT = QStringLiteral("Recherche d'annonces en cours...");

std::string text_of(const QLineEdit* entry) {
    return entry->text().toStdString();
}
std::string text_of(const QComboBox* combo) {
    return combo->currentText().toStdString();
}

QString to_qstring(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Finds a counter by name; one that is absent from the stats counts as 0, so its label shows "0"
// and not the number of the previous search.
std::int64_t count_of(const Stats& stats, const std::string& name) {
    for (const auto& [counter, value] : stats) {
        if (counter == name) {
            return value;
        }
    }
    return 0;
}

}  // namespace

// Runs on the GUI thread and returns at once; the outcome arrives later through
// _check_search_result. The searching_ flag makes a second call during a run do nothing. That also
// protects worker_: assigning to a std::thread that is still joinable ends the program.
void Quorvane::refresh_search() {
    if (searching_) {
        return;
    }
    sound_.click();
    // The widgets are read here, before the thread starts, because Qt allows widget access from
    // the GUI thread only. The worker gets its own copy of the texts.
    SearchRequest request = _read_filters();
    searching_ = true;
    status->setText(SEARCHING_TEXT);
    nb_lbl->setText(SEARCHING_TEXT);

    // The first non-empty text of query, brand and type names the search. The reference points
    // into request, so it has to be used before request is moved into the worker.
    const std::string& term = !request.query.empty()   ? request.query
                              : !request.brand.empty() ? request.brand
                                                       : request.type;
    _show_search_progress(to_qstring("Mode Turbo | Plateformes : " + request.platform +
                                     " | Zone : " + request.zone + " | Recherche : " + term));

    try {
        // The worker holds pointers to the engine and the queue, so both must outlive it; the
        // search function and the request are its own. It touches no widget and reports through
        // the queue alone.
        worker_ = std::thread([engine = &engine_, queue = &search_queue, search = search_,
                               request = std::move(request)] {
            SearchOutcome outcome;
            // An exception leaving a thread function would end the program, so a throwing search
            // becomes an err outcome. Polling relies on this push to come to an end.
            try {
                outcome.listings = search(*engine, request);
            } catch (const std::exception& error) {
                outcome = {SearchOutcome::Kind::err, {}, error.what()};
            } catch (...) {
                outcome = {SearchOutcome::Kind::err, {}, {}};
            }
            queue->push(std::move(outcome));
        });
    } catch (const std::system_error& error) {
        // No thread to search on: the search fails like any other.
        search_queue.push({SearchOutcome::Kind::err, {}, error.what()});
    }
    // Also needed when the thread could not start: the queued error is then picked up by the same
    // poll, which resets the state and closes the progress window.
    QTimer::singleShot(FIRST_POLL_DELAY_MS, this, &Quorvane::_check_search_result);
}

SearchRequest Quorvane::_read_filters() const {
    SearchRequest request;
    request.query = text_of(filters_.query);
    request.brand = text_of(filters_.brand);
    request.zone = text_of(filters_.zone);
    request.platform = text_of(filters_.platform);
    request.type = text_of(filters_.type_filter);
    request.price_min = _int_or_none(filters_.price_min->text());
    request.price_max = _int_or_none(filters_.price_max->text());
    return request;
}

// Accepts an optional sign and the digits 0 to 9, after dropping euro signs and outer spaces: "450
// €" gives 450 and "-5" gives -5. An empty text, a lone "+", "12.5", "1 200" with its inner space
// and a number too large for 64 bits all give no value.
std::optional<std::int64_t> Quorvane::_int_or_none(const QString& text) {
    const QString number = QString(text).remove(QChar(0x20AC)).trimmed();
    const qsizetype digits_start = number.startsWith('+') || number.startsWith('-') ? 1 : 0;
    if (number.size() == digits_start) {
        return std::nullopt;
    }
    for (qsizetype i = digits_start; i < number.size(); ++i) {
        if (number[i] < '0' || number[i] > '9') {
            return std::nullopt;
        }
    }
    bool fits = false;
    const qlonglong value = number.toLongLong(&fits);
    return fits ? std::optional<std::int64_t>(value) : std::nullopt;
}

void Quorvane::_show_search_progress(const QString& message) {
    if (progress_win != nullptr) {
        return;
    }
    progress_win = new ProgressWindow(message, this);
    progress_win->show();
    const QScreen* screen = progress_win->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen != nullptr) {
        const QRect area = screen->geometry();
        // Centred with the fixed window size; area.x() and area.y() matter on a second screen,
        // whose origin is not 0,0.
        progress_win->move(area.x() + (area.width() - ProgressWindow::WIDTH) / 2,
                           area.y() + (area.height() - ProgressWindow::HEIGHT) / 2);
    }
    progress_win->raise();
    progress_win->activateWindow();
    // Paints immediately instead of waiting for the event loop to get to it.
    progress_win->repaint();
}

void Quorvane::_hide_search_progress() {
    // Deleting null is harmless, and the reset to null lets the next search create a new window.
    delete progress_win;
    progress_win = nullptr;
}

// One step of the polling. With no outcome yet it refreshes the progress text and sets the next
// timer; with no search running it lets the chain end; with an outcome it closes the run and shows
// the result.
void Quorvane::_check_search_result() {
    std::optional<SearchOutcome> outcome = search_queue.try_pop();
    if (!outcome) {
        if (!searching_) {
            return;
        }
        if (progress_win != nullptr) {
            const StatusEntries statuses = engine_.status_snapshot();
            if (!statuses.empty()) {
                progress_win->set_message(progress_message(statuses));
            }
        }
        QTimer::singleShot(POLL_INTERVAL_MS, this, &Quorvane::_check_search_result);
        return;
    }
    // Pushing the outcome is the worker's last step, so this join hardly waits. It has to come
    // before searching_ is cleared, since the next search assigns worker_ again.
    _join_worker();
    searching_ = false;
    _hide_search_progress();
    if (outcome->kind == SearchOutcome::Kind::ok) {
        results_ = std::move(outcome->listings);
        populate(results_);
        return;
    }
    status->setText(QStringLiteral("Erreur pendant la recherche"));
    nb_lbl->setText(QStringLiteral("Recherche interrompue"));
    show_message_box(this, QMessageBox::Critical, "Recherche annonces", outcome->message);
}

void Quorvane::_join_worker() {
    // Not joinable when the thread never started or was joined before; join() would throw then.
    if (worker_.joinable()) {
        worker_.join();
    }
}

void Quorvane::populate(const std::vector<Listing>& listings) {
    std::vector<ResultRow> rows;
    rows.reserve(listings.size());
    for (const Listing& listing : listings) {
        rows.push_back(listing.as_row());
    }
    model_->set_rows(std::move(rows));

    const Stats stats = engine_.stats(listings);
    for (const auto& [name, label] : stat_labels) {
        label->setText(QString::number(count_of(stats, name)));
    }
    const QString found = QStringLiteral("%1 annonces réelles exploitables").arg(listings.size());
    nb_lbl->setText(found);
    // Chained arg() calls each fill the lowest marker left, so an inserted text must not bring a
    // marker of its own; found holds just a number and fixed words.
    status->setText(
        QStringLiteral("%1 | %2 plateformes | zone %3 | liens directs uniquement | mode turbo")
            .arg(found)
            .arg(count_of(stats, "plateformes"))
            .arg(filters_.zone->currentText()));
}

void Quorvane::reset_filters() {
    filters_.query->clear();
    filters_.brand->setCurrentText(QStringLiteral("Toutes"));
    filters_.zone->setCurrentText(QStringLiteral("Monde"));
    filters_.platform->setCurrentText(QStringLiteral("Toutes"));
    filters_.type_filter->setCurrentText(QStringLiteral("Tous"));
    filters_.price_min->clear();
    filters_.price_max->clear();
    // Starts a search with the cleared filters at once. During a running search the fields still
    // change, but that run keeps the request it copied.
    refresh_search();
}

void Quorvane::quick_brand(const QString& brand) {
    filters_.brand->setCurrentText(brand);
    filters_.query->setText(brand);
    refresh_search();
}

}  // namespace quorvane
