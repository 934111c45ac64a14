/*
 * Builds the main window, runs searches from it and shows what they bring. The filter panel, the
 * Enter keys, the first-search timer and the store features all end in refresh_search(), which
 * hands the panel's request to the SearchRun. Its completed signal leads to _show_results(), which
 * fills the table and counters, passes the listings to StoreFeatures and works out how each
 * platform fared; the marks come back through rows_marked. Geometry and column widths are read
 * from QSettings at start and written on close. Exports take the rows the table holds, not
 * results_.
 */
#include "app/quorvane.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "app/elided_label.h"
#include "app/generator_window.h"
#include "app/message_box.h"
#include "app/qt_text.h"
#include "app/resource_root.h"
#include "app/search_details_window.h"
#include "app/theme.h"
#include "app/widgets.h"

namespace quorvane {

namespace {

// Counted from the constructor, so the caller can still call _skip_first_search() before the timer
// fires.
constexpr int FIRST_SEARCH_DELAY_MS = 300;

const QString SEARCHING_TEXT = QStringLiteral("Recherche d'annonces en cours...");
// Both keys name values saved by earlier runs; renaming one loses the layout users already have.
const QString GEOMETRY_KEY = QStringLiteral("window/geometry");
const QString COLUMN_WIDTHS_KEY = QStringLiteral("table/column_widths");
// export_results() compares the dialog's chosen filter with these texts, so the list offered and
// the comparisons must use the same constants.
const QString CSV_FILTER = QStringLiteral("Tableur CSV, séparateur ; (*.csv)");
const QString JSON_LINES_FILTER = QStringLiteral("JSON Lines (*.jsonl)");

// `name` is the key looked up in the engine's Stats and in stat_labels_; `caption` is only the
// text on screen.
struct Counter {
    std::string_view name;
    std::string_view caption;
};

// The order here is the order of the boxes from left to right. A name that the engine's Stats lack
// shows 0 instead of failing.
constexpr std::array<Counter, 5> COUNTERS{{
    {"annonces", "ANNONCES"},
    {"marques", "MARQUES"},
    {"types", "TYPES"},
    {"pays", "PAYS"},
    {"plateformes", "PLATEFORMES"},
}};

// Searches the name and value pairs in turn; a counter that is absent counts as 0.
std::int64_t count_of(const Stats& stats, const std::string& name) {
    for (const auto& [counter, value] : stats) {
        if (counter == name) {
            return value;
        }
    }
    return 0;
}

}  // namespace

// The order of the steps matters. The members are set up with engine_ ahead of search_run_, which
// works on it; _build_ui() must create the filter panel, the status line and the table before
// StoreFeatures receives the first two and _restore_layout() sets widths on the third.
Quorvane::Quorvane(const nlohmann::json& sounds_enabled, EngineSettings engine_settings,
                   SoundOutput sound_output, QSettings* memory, const StoreSettings& store_settings)
    : engine_(engine_settings),
      sound_(sounds_enabled, std::move(sound_output)),
      search_run_(std::make_unique<SearchRun>(engine_, this)),
      memory_(memory) {
    setWindowTitle(QStringLiteral("Quorvane - V4.0 Turbo"));
    resize(1280, 760);
    setMinimumSize(1050, 650);
    // The frame is usually not known yet, so moveEvent() has this done once more when it is.
    _fit_to_screen();
    // A missing or unusable icon leaves the default one.
    setWindowIcon(QIcon(
        QString::fromStdU16String(resource_path("assets/icons/quorvane.ico").generic_u16string())));

    _setup_style();
    _build_ui();
    // The callback lets the store features ask at any moment whether a search is running, without
    // knowing the SearchRun.
    store_features_ = new StoreFeatures(
        store_settings, engine_settings, filter_panel_, status_line_, sound_,
        [this] { return search_run_->running(); }, this);
    connect(store_features_, &StoreFeatures::search_wanted, this, &Quorvane::refresh_search);
    connect(store_features_, &StoreFeatures::news_wanted, this, &Quorvane::show_watch_news);
    // Marks arrive by signal after the rows are already shown, so they are laid over the table
    // here.
    connect(store_features_, &StoreFeatures::rows_marked, this, [this](const MarkedRows& marked) {
        table_->mark_rows(marked.rows, marked.price_tooltips);
    });
    _restore_layout();
    connect(search_run_.get(), &SearchRun::completed, this, &Quorvane::_show_results);
    connect(search_run_.get(), &SearchRun::failed, this, &Quorvane::_show_failure);
    sound_.startup();
    // With `this` as context the timer is dropped if the window goes first. The flag is read when
    // the timer fires, not when it is set.
    QTimer::singleShot(FIRST_SEARCH_DELAY_MS, this, [this] {
        if (!first_search_skipped_) {
            refresh_search();
        }
    });
}

// Left to Qt's parent ownership, the store features would be deleted by the base class destructor,
// when sound_ and engine_ are already destroyed.
Quorvane::~Quorvane() {
    // Its background watch stops before the sound service and the widgets it reports to go.
    delete store_features_;
}

void Quorvane::closeEvent(QCloseEvent* event) {
    // A running search must not keep the process alive once the window is gone.
    if (search_run_->running()) {
        engine_.cancel();
    }
    // Saved before the base class handles the close, while the window still has its geometry on
    // screen.
    _remember_layout();
    QMainWindow::closeEvent(event);
}

// On a small or scaled screen (1920 x 1080 at 150 % leaves 1280 x 720) the window starts no
// larger than the screen's free area, title bar and borders included once the window manager
// has drawn them, so its bottom bar stays within reach.
void Quorvane::_fit_to_screen() {
    const QScreen* shown_on = screen();
    if (shown_on == nullptr) {
        return;
    }
    const QRect room = shown_on->availableGeometry();
    // Zero until the window manager has drawn the frame. With 1280 x 720 free and a frame of 2 x
    // 31, the inner room is 1278 x 689, so a window of 1280 x 760 shrinks to that.
    const QSize frame = frameGeometry().size() - size();
    const QSize inner_room = room.size() - frame;
    // The minimum comes down first, because resize() cannot go below it; at 1278 x 600 of room the
    // minimum height of 650 would otherwise hold.
    setMinimumSize(minimumSize().boundedTo(inner_room));
    resize(size().boundedTo(inner_room));
    if (!room.contains(frameGeometry())) {
        // The inner max() keeps the upper bound from falling below the lower one, which std::clamp
        // requires. On a screen from 0 to 1919, a window 1280 wide with a frame of 2 may start at
        // 637 at most; a window too large for the room starts at its left or top edge.
        move(std::clamp(x(), room.left(),
                        std::max(room.left(), room.right() - frame.width() - width())),
             std::clamp(y(), room.top(),
                        std::max(room.top(), room.bottom() - frame.height() - height())));
    }
}

// The geometry of an earlier run counts only when it fits the screen of now; the first run
// keeps the starting size.
void Quorvane::_restore_layout() {
    if (memory_ == nullptr) {
        return;
    }
    const QByteArray geometry = memory_->value(GEOMETRY_KEY).toByteArray();
    // Taken before restoreGeometry(), which changes both, so that the starting place can be put
    // back.
    const QSize start_size = size();
    const QPoint start_position = pos();
    // The order of the tests counts: restoreGeometry() applies the saved geometry, and only then
    // does frameGeometry() tell whether it lies within the screen's free area.
    if (!geometry.isEmpty() && restoreGeometry(geometry) && screen() != nullptr &&
        !screen()->availableGeometry().contains(frameGeometry())) {
        resize(start_size);
        move(start_position);
    }
    const QVariantList widths = memory_->value(COLUMN_WIDTHS_KEY).toList();
    // A list of another length was saved for another set of columns; its widths would land on the
    // wrong ones, so the table keeps its own.
    if (widths.size() == static_cast<qsizetype>(RESULT_COLUMNS.size())) {
        ColumnWidths chosen{};
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            chosen[i] = widths[static_cast<qsizetype>(i)].toInt();
        }
        table_->set_user_widths(chosen);
    }
}

void Quorvane::_remember_layout() const {
    if (memory_ == nullptr) {
        return;
    }
    memory_->setValue(GEOMETRY_KEY, saveGeometry());
    // When there are no user widths nothing is written, and the widths saved by an earlier run
    // stay as they are.
    if (const std::optional<ColumnWidths>& widths = table_->user_widths()) {
        QVariantList list;
        for (const int width : *widths) {
            list << width;
        }
        memory_->setValue(COLUMN_WIDTHS_KEY, list);
    }
    // Writes the values out now instead of leaving it to the QSettings object's own timing.
    memory_->sync();
}

void Quorvane::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The window manager frames the window some time after it is shown, moving it.
    if (!fitted_to_frame_ && frameGeometry().size() != size()) {
        // Set before the fit is queued, as the fit may move the window and bring control back
        // here; the fit to the frame thus happens once.
        fitted_to_frame_ = true;
        // Queued rather than called, so that the window is not resized and moved from within its
        // own move event.
        QTimer::singleShot(0, this, &Quorvane::_fit_to_screen);
    }
}

void Quorvane::_setup_style() {
    // Runs before the widgets are built; a style sheet set on the window also reaches the children
    // added later.
    apply_application_theme();
    setStyleSheet(window_style_sheet());
}

// Stacks three bands: the heading, the filter panel beside the results, and the bottom bar. Only
// the middle one has a stretch factor, so it takes the extra height. Widgets made without a parent
// get one when their layout or the central widget is set.
void Quorvane::_build_ui() {
    auto* central = new QWidget;
    central->setObjectName("centralArea");
    auto* bands = new QVBoxLayout(central);
    bands->setContentsMargins(0, 0, 0, 0);
    bands->setSpacing(0);

    auto* top_bar = new QHBoxLayout;
    top_bar->setContentsMargins(12, 8, 12, 8);
    top_bar->addWidget(plain_label(QStringLiteral("QUORVANE"), style_role::WINDOW_HEADING));
    top_bar->addStretch(1);
    bands->addLayout(top_bar);

    filter_panel_ = new FilterPanel;
    connect(filter_panel_, &FilterPanel::search_requested, this, &Quorvane::refresh_search);
    connect(filter_panel_, &FilterPanel::reset_requested, this, &Quorvane::reset_filters);
    connect(filter_panel_, &FilterPanel::quick_brand_requested, this, &Quorvane::quick_brand);
    connect(filter_panel_, &FilterPanel::sound_toggled, this,
            [this](bool enabled) { sound_.set_enabled(enabled); });

    auto* main_area = new QHBoxLayout;
    main_area->setContentsMargins(12, 6, 12, 6);
    main_area->setSpacing(0);
    main_area->addWidget(filter_panel_);
    main_area->addSpacing(10);
    main_area->addWidget(_build_results_area(), 1);
    bands->addLayout(main_area, 1);

    bands->addWidget(_build_bottom_bar());
    setCentralWidget(central);

    // Enter starts a search from any widget of this window; other windows have their own.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Qt tells the main Return key from the keypad's Enter, so each needs a shortcut of its
        // own.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &Quorvane::refresh_search);
    }
}

// Creates the counter labels, the results label and the table, which the methods that show rows
// rely on without testing for null.
QWidget* Quorvane::_build_results_area() {
    auto* area = new QWidget;
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QFrame* strip = panel_frame();
    auto* boxes = new QHBoxLayout(strip);
    boxes->setContentsMargins(6, 8, 6, 8);
    boxes->setSpacing(12);
    for (const Counter& counter : COUNTERS) {
        QFrame* box = panel_frame();
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        lines->addWidget(plain_label(to_qstring(counter.caption), style_role::STAT_CAPTION), 0,
                         Qt::AlignHCenter);
        QLabel* value = plain_label(QStringLiteral("0"), style_role::STAT_VALUE);
        lines->addWidget(value, 0, Qt::AlignHCenter);
        // Keyed by the counter's name, so that _show_rows() and stat_label() find the label
        // without knowing its place in the strip.
        stat_labels_.emplace(std::string(counter.name), value);
        // Equal stretch factors share the strip's width among the boxes.
        boxes->addWidget(box, 1);
    }
    column->addWidget(strip);
    column->addSpacing(8);

    results_label_ = plain_label(QStringLiteral("Résultats"), style_role::RESULTS_LABEL);
    column->addWidget(results_label_, 0, Qt::AlignLeft);

    table_ = new ResultsTable;
    column->addWidget(table_, 1);
    return area;
}

QWidget* Quorvane::_build_bottom_bar() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 8);
    row->setSpacing(0);
    // A status longer than the room left of the buttons is cut with "…", whole in its tooltip.
    status_line_ = new ElidedLabel(QStringLiteral("Prêt"));
    status_line_->setObjectName(style_role::STATUS_LINE);
    // The stretch gives the status all the spare width and keeps the buttons at the right.
    row->addWidget(status_line_, 1);
    // How each platform of the last search went.
    details_button_ = new QPushButton(QStringLiteral("Détails"));
    // Stays disabled until a search ends with at least one platform outcome; _show_results()
    // decides.
    details_button_->setEnabled(false);
    connect(details_button_, &QPushButton::clicked, this, &Quorvane::show_details);
    row->addSpacing(8);
    row->addWidget(details_button_);
    row->addSpacing(8);

    // Read from the left: "Exporter", "Générateur annonce", "Ouvrir annonce", "Fiche technique".
    auto add_button = [row](QPushButton* button) {
        // Four pixels on each side make eight between neighbours, and twelve after « Détails »,
        // which adds eight of its own.
        row->addSpacing(4);
        row->addWidget(button);
        row->addSpacing(4);
    };
    auto* export_button = new QPushButton(QStringLiteral("Exporter"));
    connect(export_button, &QPushButton::clicked, this, &Quorvane::export_results);
    add_button(export_button);
    auto* generator_button = new QPushButton(QStringLiteral("Générateur annonce"));
    connect(generator_button, &QPushButton::clicked, this, [this] { generator_dialog(); });
    add_button(generator_button);
    auto* open_button = new QPushButton(QStringLiteral("Ouvrir annonce"));
    connect(open_button, &QPushButton::clicked, this, &Quorvane::open_selected);
    add_button(open_button);
    auto* tech_button = new QPushButton(QStringLiteral("Fiche technique"));
    connect(tech_button, &QPushButton::clicked, this, &Quorvane::show_tech);
    add_button(tech_button);
    return bar;
}

// Returns before the click sound and the texts change when a search is already running, so a
// repeated request leaves no trace.
void Quorvane::refresh_search() {
    if (search_run_->running()) {
        return;
    }
    sound_.click();
    SearchRequest request = filter_panel_->request();
    status_line_->setText(SEARCHING_TEXT);
    results_label_->setText(SEARCHING_TEXT);

    // The first text that is not empty wins: query, then brand, then type. With no query, a brand
    // and a type, the brand is shown; with none of them the message ends after "Recherche : ".
    const std::string& term = !request.query.empty()   ? request.query
                              : !request.brand.empty() ? request.brand
                                                       : request.type;
    // Must be built before the request is moved below, because `term` refers to a string inside
    // it.
    const QString message = to_qstring("Mode Turbo | Plateformes : " + request.platform +
                                       " | Zone : " + request.zone + " | Recherche : " + term);
    search_run_->start(std::move(request), message);
}

// Uses the panel's own reading of a price bound, so both give the same answer for the same text.
std::optional<std::int64_t> Quorvane::_int_or_none(const QString& text) {
    return FilterPanel::price_bound(text);
}

// Unlike _show_results(), this leaves results_ and the platform outcomes alone and has the
// listings marked but not recorded.
void Quorvane::populate(const std::vector<Listing>& listings) {
    _show_rows(listings);
    store_features_->mark(listings);
}

// What a search shows at once: its rows, without marks yet, and the counters.
void Quorvane::_show_rows(const std::vector<Listing>& listings) {
    // The empty arguments stand for no marks at all; they follow through rows_marked.
    MarkedRows unmarked = marked_rows(listings, {}, {}, {});
    table_->set_rows(std::move(unmarked.rows));
    // Clears the tooltips of the rows shown before, which would otherwise describe the wrong
    // prices.
    table_->set_price_tooltips({});

    const Stats stats = engine_.stats(listings);
    // Goes through the labels, not the statistics, so a counter missing from the new ones falls
    // back to 0 instead of keeping its old number.
    for (const auto& [name, label] : stat_labels_) {
        label->setText(QString::number(count_of(stats, name)));
    }
    const QString found = QStringLiteral("%1 annonces réelles exploitables").arg(listings.size());
    results_label_->setText(found);
    // The zone is the one the panel shows at this moment, not one carried along with the listings.
    status_line_->setText(
        QStringLiteral("%1 | %2 plateformes | zone %3 | liens directs uniquement | mode turbo")
            .arg(found)
            .arg(count_of(stats, "plateformes"))
            .arg(filter_panel_->fields().zone->currentText()));
}

// Puts the news in the table in place of the last search's rows; results_, the outcomes and the
// counters stay those of that search.
void Quorvane::show_watch_news(const QString& search) {
    MarkedRows marked = store_features_->news_of(search);  // the deal marks follow
    // The count is taken here because the rows are moved into the table next.
    const QString shown =
        QStringLiteral("%1 nouveautés de « %2 »").arg(marked.rows.size()).arg(search);
    table_->set_rows(std::move(marked.rows));
    table_->set_price_tooltips(std::move(marked.price_tooltips));
    results_label_->setText(shown);
    status_line_->setText(shown);
    // Brings a minimised window back; raise() and activateWindow() then put it in front and ask
    // for the focus.
    showNormal();
    raise();
    activateWindow();
}

// Shows the rows first, which also writes the usual texts; the branches further down replace these
// for a cancelled search or one where all platforms failed. An ordinary search, even one with no
// ads, keeps the texts of _show_rows().
void Quorvane::_show_results(const std::vector<Listing>& listings, bool cancelled) {
    results_ = listings;
    _show_rows(results_);
    if (cancelled) {
        store_features_->mark(results_);  // a cancelled search proves nothing: not recorded
    } else {
        store_features_->record(results_, engine_);
    }
    // Combines the engine's reports with the listings, so results_ must already hold the new ones.
    outcomes_ = quorvane::platform_outcomes(engine_.reports_snapshot(), results_);
    details_button_->setEnabled(!outcomes_.empty());
    const QString zone = filter_panel_->fields().zone->currentText();
    // Tested before the failure case, so a cancelled search is reported as cancelled even if no
    // platform answered.
    if (cancelled) {
        results_label_->setText(
            QStringLiteral("%1 annonces réelles exploitables (recherche annulée)")
                .arg(results_.size()));
        status_line_->setText(QStringLiteral("Recherche annulée : %1 annonces des plateformes "
                                             "terminées | zone %2 | Détails : plateforme par "
                                             "plateforme")
                                  .arg(results_.size())
                                  .arg(zone));
    } else if (every_platform_failed(outcomes_)) {
        results_label_->setText(QStringLiteral("Aucune plateforme n'a répondu"));
        status_line_->setText(
            QStringLiteral("Toutes les plateformes ont échoué | zone %1 | Détails : la raison "
                           "pour chacune")
                .arg(zone));
    }
    // A details window opened earlier is brought up to date in place, without being raised.
    if (details_window_ != nullptr) {
        details_window_->set_outcomes(outcomes_, _details_summary(cancelled));
    }
    // Kept for show_details(), which may be called long after the search. The summary above takes
    // the parameter because this member still describes the search before.
    last_search_cancelled_ = cancelled;
}

// Checks in the same order as _show_results(), so the details window and the status line agree.
QString Quorvane::_details_summary(bool cancelled) const {
    if (cancelled) {
        return QStringLiteral(
            "Recherche annulée : seules les plateformes terminées ont donné leurs "
            "annonces.");
    }
    if (every_platform_failed(outcomes_)) {
        return QStringLiteral("Toutes les plateformes ont échoué.");
    }
    // Counts the platforms that did not fail: five outcomes with two failures give "3
    // plateforme(s) sur 5".
    const auto answered = std::count_if(outcomes_.begin(), outcomes_.end(),
                                        [](const PlatformOutcome& o) { return !o.failed; });
    return QStringLiteral("%1 plateforme(s) sur %2 ont répondu.")
        .arg(answered)
        .arg(outcomes_.size());
}

// Builds the window on first use and shows the same one again afterwards. The pointer is never
// reset, so the window must not delete itself when closed.
SearchDetailsWindow* Quorvane::show_details() {
    if (details_window_ == nullptr) {
        details_window_ = new SearchDetailsWindow(this);
    }
    details_window_->set_outcomes(outcomes_, _details_summary(last_search_cancelled_));
    details_window_->show();
    details_window_->raise();
    details_window_->activateWindow();
    return details_window_;
}

// Leaves the table, results_ and the outcomes of the previous search in place. The texts are set
// first, since the message box blocks until it is closed.
void Quorvane::_show_failure(const QString& message) {
    status_line_->setText(QStringLiteral("Erreur pendant la recherche"));
    results_label_->setText(QStringLiteral("Recherche interrompue"));
    show_message_box(this, QMessageBox::Critical, "Recherche annonces", to_utf8(message));
}

// During a running search the filters are still reset, but refresh_search() returns without
// starting another.
void Quorvane::reset_filters() {
    filter_panel_->reset();
    refresh_search();
}

// The brand must be in the panel before the search starts, as the request is read from there.
void Quorvane::quick_brand(const QString& brand) {
    filter_panel_->set_quick_brand(brand);
    refresh_search();
}

void Quorvane::export_results() {
    QFileDialog dialog(this, QStringLiteral("Exporter le tableau"));
    // The same dialog everywhere, in French, whatever the desktop offers.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Dossier :"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nom du fichier :"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Format :"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Enregistrer"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("Annuler"));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog.setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
    dialog.setNameFilters({CSV_FILTER, JSON_LINES_FILTER});
    dialog.selectFile(QStringLiteral("annonces.csv"));
    // Keeps the suffix added to a bare name in step with the chosen format: "annonces" becomes
    // "annonces.csv" or "annonces.jsonl".
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == CSV_FILTER ? "csv" : "jsonl");
    });
    // The signal comes only when the user picks a filter, so the first one needs its suffix set
    // here.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    const QString path = dialog.selectedFiles().constFirst();
    // A known ending in the name beats the chosen filter; the filter decides for other endings.
    // "liste.jsonl" gives JSON Lines even under the CSV filter, while "liste.txt" gives JSON Lines
    // or CSV according to the filter.
    const ExportFormat format = path.endsWith(".jsonl", Qt::CaseInsensitive) ||
                                        (!path.endsWith(".csv", Qt::CaseInsensitive) &&
                                         dialog.selectedNameFilter() == JSON_LINES_FILTER)
                                    ? ExportFormat::json_lines
                                    : ExportFormat::csv;
    // An empty text means success; anything else is the reason to show.
    if (const QString failure = export_table(path, format); !failure.isEmpty()) {
        show_message_box(this, QMessageBox::Critical, "Exporter le tableau", to_utf8(failure));
    }
}

// QSaveFile writes to a temporary file and puts it in place only on commit(), so a failed export
// leaves an existing file as it was.
QString Quorvane::export_table(const QString& path, ExportFormat format) const {
    const std::string text = exported_table(table_->results_model().rows(), format);
    QSaveFile file(path);
    // Each step runs only if the one before succeeded; a write shorter than the text counts as a
    // failure and is never committed.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(text.data(), static_cast<qint64>(text.size())) !=
            static_cast<qint64>(text.size()) ||
        !file.commit()) {
        // Both values go into one arg() call, so a "%2" within the path is not taken for the
        // second placeholder.
        return QStringLiteral("Le fichier %1 n'a pas pu être écrit : %2")
            .arg(path, file.errorString());
    }
    return {};
}

// No pointer is kept here, so each call makes another window and several can be open together.
GeneratorWindow* Quorvane::generator_dialog() {
    auto* window = new GeneratorWindow(this);
    window->show();
    return window;
}

void Quorvane::set_search_function(SearchFunction search) {
    search_run_->set_search_function(std::move(search));
}

QLabel* Quorvane::stat_label(const std::string& counter) const {
    // Uses find() because operator[] would add an empty entry for an unknown name; callers get
    // null for such a name.
    const auto found = stat_labels_.find(counter);
    return found == stat_labels_.end() ? nullptr : found->second;
}

}  // namespace quorvane
