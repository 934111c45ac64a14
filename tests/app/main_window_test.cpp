/*
 * Drives the main window through its widgets and checks what the user would see: layout, filters,
 * sorting, links, menus, export and remembered geometry. Tests that need a window build their own,
 * with requests that fail at once and cues that are logged or silent. The window starts a first
 * search by itself once events run, so a test that fills the table with populate() after that
 * waits for finish_first_search() first. init() and cleanup() send opened links to a fresh
 * recorder around each test.
 */
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <QTreeView>
#include <QWheelEvent>
#include <fstream>
#include <numeric>

#include "app/elided_label.h"
#include "app/generator_window.h"
#include "app/quorvane.h"
#include "app_test_support.h"

using quorvane::Listing;
using quorvane::Quorvane;
using quorvane::testing::MessageBoxCloser;
using quorvane::testing::offline_engine_settings;
using quorvane::testing::recording_sound_output;
using quorvane::testing::SoundLog;
using quorvane::testing::TemporaryFolder;

// Lets the rows of int_or_none_data() carry an optional through QVariant; an empty one is a proper
// expected value there.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Records the URLs that the program hands to the web browser.
class OpenedUrls : public QObject {
    Q_OBJECT

  public:
    // In order of opening and with repeats kept, so a test can tell a second opening of the same
    // link.
    QList<QUrl> urls;

  public slots:
    // Must stay callable by name: QDesktopServices looks up "open" at run time, and the compiler
    // does not notice a renamed slot.
    void open(const QUrl& url) { urls << url; }
};

// Brand, type, country, platform, state and date are the same for every ad, so tests tell ads
// apart by title, model, price and link. The brand is Yaesu even where the title names another
// maker.
Listing listing(const std::string& title, const std::string& model, std::int64_t price,
                const std::string& url) {
    Listing ad;
    ad.title = title;
    ad.brand = "Yaesu";
    ad.model = model;
    ad.type = "Transceiver HF";
    ad.price = price;
    ad.currency = "€";
    ad.country = "France";
    ad.platform = "LeBonCoin";
    ad.state = "Occasion";
    ad.url = url;
    ad.date = "2026-12-20";
    return ad;
}

// The four ads differ where the tests need it: two share the price 650 to show how ties are
// ordered, one has no model, and that same one has an ftp link that must not open. Row numbers in
// the tests are the positions here, 0 to 3, until a sort moves the rows.
const std::vector<Listing> SAMPLE{
    listing("Yaesu FT-710 comme neuf", "FT-710", 900, "https://www.leboncoin.fr/ad/1"),
    listing("Kenwood TS590 complet", "TS590", 650, "https://www.leboncoin.fr/ad/2"),
    listing("Lincoln II CB", "", 200, "ftp://example.org/ad/3"),
    listing("Icom IC7300", "IC7300", 650, "http://www.leboncoin.fr/ad/4"),
};

// A window that reaches no network, with its cues recorded.
struct TestWindow {
    // Members are destroyed in reverse order, so the window goes first and its log and sound
    // folder outlive it.
    std::shared_ptr<SoundLog> sounds = std::make_shared<SoundLog>();
    TemporaryFolder sounds_dir;
    std::unique_ptr<Quorvane> window;

    // Takes the sound setting as a JSON value, since the configuration tests also pass a text and
    // a number.
    explicit TestWindow(const nlohmann::json& sounds_enabled = true) {
        // Four bytes are no playable sound, but the recording output only logs the file name and
        // does not read the file.
        for (const char* name : {"startup.wav", "click.wav"}) {
            std::ofstream(sounds_dir.path() / name) << "RIFF";
        }
        window = std::make_unique<Quorvane>(sounds_enabled, offline_engine_settings(),
                                            recording_sound_output(sounds, sounds_dir.path()));
    }

    // With both operators, w-> reaches the window while w. reaches the log and the folder.
    Quorvane& operator*() const { return *window; }
    Quorvane* operator->() const { return window.get(); }
};

// Waits for the automatic first search to start and end.
[[nodiscard]] bool finish_first_search(Quorvane& window) {
    // The start has to be seen before the end: searching() is also false before the search begins,
    // so waiting for the end alone would return at once. The result is false when no search starts
    // within 5 seconds or it does not end within 60.
    return QTest::qWaitFor([&] { return window.searching(); }, 5000) &&
           QTest::qWaitFor([&] { return !window.searching(); }, 60000);
}

// For a search that is already running; returns true at once when there is none.
[[nodiscard]] bool finish_search(Quorvane& window) {
    return QTest::qWaitFor([&] { return !window.searching(); }, 60000);
}

QStringList combo_items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

// Compares the whole caption, accents included, and gives the first match or null. The search
// covers everything the window owns, at any depth.
QPushButton* button(const Quorvane& window, const QString& text) {
    for (QPushButton* candidate : window.findChildren<QPushButton*>()) {
        if (candidate->text() == text) {
            return candidate;
        }
    }
    return nullptr;
}

// Reads the model's rows in their present order, so a sort shows here without the view being
// painted. Index 0 is "Titre" and 4 is "Prix".
QStringList column(const Quorvane& window, std::size_t index) {
    QStringList cells;
    for (const quorvane::ResultRow& row : window.results_model().rows()) {
        cells << QString::fromStdString(row[index]);
    }
    return cells;
}

// Replaces the selection without any mouse event. The order of the numbers does not matter: {3, 1}
// and {1, 3} leave the same two rows selected.
void select_rows(Quorvane& window, std::initializer_list<int> rows) {
    QItemSelectionModel* selection = window.tree()->selectionModel();
    selection->clearSelection();
    for (int row : rows) {
        selection->select(window.tree()->model()->index(row, 0),
                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}

// One wheel step down over the middle of a widget, as the window system delivers it: only such
// events go on to the parent when the widget ignores them.
void wheel_step_down(QWidget* widget) {
    const QPoint centre = widget->rect().center();
    // The angle is counted in eighths of a degree: 120 is one usual wheel notch of 15 degrees, and
    // the minus sign turns it down.
    QWheelEvent step(centre, widget->mapToGlobal(centre), {}, {0, -120}, Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&step);
    QApplication::sendEvent(widget, &step);
}

// In viewport coordinates, as mouse events sent to tree()->viewport() need them. Any column would
// do; the middle of column 1 is used.
QPoint row_centre(const Quorvane& window, int row) {
    return window.tree()->visualRect(window.tree()->model()->index(row, 1)).center();
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init();
    void cleanup();

    void window_and_initial_state();
    void drop_down_lists_data();
    void drop_down_lists();
    void quick_brand_grid();
    void table_columns();
    void filter_panel_keeps_its_width();
    void filter_panel_is_whole_at_the_default_size();
    void wheel_over_a_closed_list_scrolls_the_panel();
    void column_widths_follow_the_table_width_only();
    void status_line_is_cut_with_its_whole_text_as_tooltip();
    void bottom_bar_order();
    void start_up_cue_follows_the_configuration_data();
    void start_up_cue_follows_the_configuration();
    void sound_box_switches_the_service();

    void int_or_none_data();
    void int_or_none();
    void reset_filters_restores_and_searches();
    void quick_brand_fills_both_fields_and_searches();
    void drop_down_choice_searches_even_for_the_shown_value();
    void enter_searches_in_the_main_window_only();

    void sort_clicks_follow_the_direction_rule();
    void sort_state_outlives_a_search();
    void sorting_clears_the_selection();

    void open_selected_opens_web_addresses_only();
    void open_selected_takes_links_with_loose_characters();
    void double_click_opens_the_ad();
    void right_button_keeps_the_selection_and_offers_two_entries();
    void show_tech_boxes();

    void generator_windows_are_owned_and_not_modal();

    void unreadable_prices_show_red_with_a_tooltip();
    void sort_indicator_follows_the_sort_until_a_new_search();
    void copy_link_and_the_keyboard_menu();
    void cut_cells_have_their_whole_text_as_tooltip();
    void escape_closes_the_generator_and_the_sheet();
    void export_writes_the_table_as_shown();
    void geometry_and_chosen_widths_are_remembered();

  private:
    // Lives from init() to cleanup(), so each test and each data row starts with an empty list.
    OpenedUrls* opened_ = nullptr;
};

void MainWindowTest::init() {
    opened_ = new OpenedUrls;
    // The schemes that the window must refuse are caught as well, so a link opened by mistake
    // lands in the list, where a test sees it, instead of reaching the system.
    for (const char* scheme : {"http", "https", "ftp", "file", "mailto", "javascript"}) {
        QDesktopServices::setUrlHandler(scheme, opened_, "open");
    }
}

void MainWindowTest::cleanup() {
    // The handlers are taken away before their receiver is deleted.
    for (const char* scheme : {"http", "https", "ftp", "file", "mailto", "javascript"}) {
        QDesktopServices::unsetUrlHandler(scheme);
    }
    delete opened_;
}

// The window is not shown and no events are processed here, so the automatic first search has not
// begun and the status, counters and table still have their starting values.
void MainWindowTest::window_and_initial_state() {
    TestWindow w;
    QCOMPARE(w->windowTitle(), QString("Quorvane - V4.0 Turbo"));
    QCOMPARE(w->size(), QSize(1280, 760));
    QCOMPARE(w->minimumSize(), QSize(1050, 650));
    QCOMPARE(w->status_line()->text(), QString("Prêt"));
    QCOMPARE(w->results_label()->text(), QString("Résultats"));
    for (const char* counter : {"annonces", "marques", "types", "pays", "plateformes"}) {
        QVERIFY2(w->stat_label(counter) != nullptr, counter);
        QCOMPARE(w->stat_label(counter)->text(), QString("0"));
    }
    QCOMPARE(w->results_model().rowCount(), 0);
    QVERIFY(w->sound_check_box()->isChecked());
    QCOMPARE(w->sound_check_box()->text(), QString("Sons ON/OFF"));
    QStringList labels;
    for (const QLabel* label : w->findChildren<QLabel*>()) {
        // With plain text, markup in a label's text shows as typed characters instead of being
        // rendered.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        labels << label->text();
    }
    for (const char* text :
         {"QUORVANE", "Filtres intelligents", "Recherche", "Marque", "Type", "Zone/Pays",
          "Plateforme", "Prix min €", "Prix max €", "Marques rapides", "ANNONCES", "MARQUES",
          "TYPES", "PAYS", "PLATEFORMES"}) {
        QVERIFY2(labels.contains(QString::fromUtf8(text)), text);
    }
    QVERIFY(w->filters().query->text().isEmpty());
    QVERIFY(w->filters().price_min->text().isEmpty());
    QVERIFY(w->filters().price_max->text().isEmpty());
}

// The number in "which" is the position in the array that drop_down_lists() builds: brand, type,
// zone, platform. The count includes the neutral first entry, so 22 for "Marque" means "Toutes"
// and 21 brands.
void MainWindowTest::drop_down_lists_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("count");
    QTest::newRow("Marque") << 0 << "Toutes"
                            << "Icom" << 22;
    QTest::newRow("Type") << 1 << "Tous"
                          << "Transceiver HF" << 12;
    QTest::newRow("Zone/Pays: nothing added") << 2 << "Monde"
                                              << "Europe" << 11;
    QTest::newRow("Plateforme") << 3 << "Toutes"
                                << "eBay" << 12;
}

void MainWindowTest::drop_down_lists() {
    QFETCH(int, which);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, count);
    TestWindow w;
    const Quorvane::Filters& f = w->filters();
    const QComboBox* combo = std::array{f.brand, f.type_filter, f.zone, f.platform}[which];
    QVERIFY(!combo->isEditable());
    const QStringList items = combo_items(combo);
    QCOMPARE(items.size(), count);
    QCOMPARE(items[0], first);
    QCOMPARE(items[1], second);
    QCOMPARE(combo->currentText(), first);
}

void MainWindowTest::quick_brand_grid() {
    TestWindow w;
    const QStringList expected{"Icom",    "Yaesu",   "Kenwood",  "Alinco", "President", "CRT",
                               "AnyTone", "Midland", "Motorola", "Hytera", "Baofeng",   "TYT"};
    QGridLayout* grid = nullptr;
    for (QGridLayout* candidate : w->findChildren<QGridLayout*>()) {
        // Ends with the last grid layout found; the count of 12 and the captions below tell
        // whether it is the one with the quick brands.
        grid = candidate;
    }
    QVERIFY(grid != nullptr);
    QCOMPARE(grid->count(), 12);
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, col = 0, row_span = 0, col_span = 0;
        grid->getItemPosition(i, &row, &col, &row_span, &col_span);
        const auto* brand_button = qobject_cast<QPushButton*>(grid->itemAt(i)->widget());
        QVERIFY(brand_button != nullptr);
        const int position = expected.indexOf(brand_button->text());
        QVERIFY2(position >= 0, qPrintable(brand_button->text()));
        // Two columns, filled row by row: "Kenwood" at position 2 stands in row 1, column 0, and
        // "TYT" at position 11 in row 5, column 1.
        QCOMPARE(row, position / 2);
        QCOMPARE(col, position % 2);
    }
    QVERIFY(button(*w, "Wouxun") == nullptr);
}

void MainWindowTest::table_columns() {
    TestWindow w;
    const QTreeView* tree = w->tree();
    QVERIFY(!tree->rootIsDecorated());
    QVERIFY(tree->uniformRowHeights());
    QCOMPARE(tree->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Qt's own sorting stays off because sort_by() orders the rows by a rule of its own; the
    // headings must still take clicks to start it.
    QVERIFY(!tree->isSortingEnabled());
    QVERIFY(!tree->header()->isSortIndicatorShown());
    QVERIFY(tree->header()->sectionsClickable());
    QCOMPARE(tree->header()->minimumSectionSize(), 60);
    const std::vector<std::pair<QString, int>> columns{
        {"Titre", 260}, {"Marque", 85},   {"Modèle", 95}, {"Type", 120}, {"Prix", 80},
        {"Pays", 90},   {"Origine", 120}, {"Etat", 90},   {"Date", 90},  {"Lien", 360}};
    QCOMPARE(tree->model()->columnCount(), 10);
    for (int i = 0; i < 10; ++i) {
        QCOMPARE(tree->model()->headerData(i, Qt::Horizontal).toString(), columns[i].first);
        // The exact widths hold only because the window is not shown. They add up to 1390 px, more
        // than the whole window has at its starting width of 1280, so a shown table scales them.
        QCOMPARE(tree->header()->sectionSize(i), columns[i].second);
    }
    // sizeHintForRow() gives -1 for a row that does not exist, so the table is filled first.
    w->populate(SAMPLE);
    QCOMPARE(tree->sizeHintForRow(0), 28);
}

void MainWindowTest::filter_panel_keeps_its_width() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    for (const QSize size : {QSize(1050, 650), QSize(1280, 760), QSize(1900, 1000)}) {
        w->resize(size);
        // Lets the pending resize and layout events run before a size is read.
        QTest::qWait(20);
        QCOMPARE(w->filter_panel()->width(), 245);
    }
    // Below the minimum in both directions, so Qt holds the window at 1050 x 650.
    w->resize(400, 300);
    QTest::qWait(20);
    QCOMPARE(w->size(), QSize(1050, 650));
    // The panel's spacing gives way first; a panel still too short scrolls, down to the last
    // quick brand.
    auto* scroller = w->filter_panel()->findChild<QScrollArea*>();
    QVERIFY(scroller != nullptr);
    QPushButton* last_brand = button(*w, "TYT");
    QVERIFY(last_brand != nullptr);
    scroller->ensureWidgetVisible(last_brand);
    QTest::qWait(20);
    // The button's rectangle moved into viewport coordinates; contains() then fails if even an
    // edge of it is scrolled out of sight.
    const QRect shown(last_brand->mapTo(scroller->viewport(), QPoint(0, 0)), last_brand->size());
    QVERIFY(scroller->viewport()->rect().contains(shown));
    // The columns follow the table's width and never get narrower than 60 px.
    int total = 0;
    for (int i = 0; i < 10; ++i) {
        QVERIFY(w->tree()->header()->sectionSize(i) >= 60);
        total += w->tree()->header()->sectionSize(i);
    }
    QVERIFY(total <= w->tree()->viewport()->width() + 10);
    QVERIFY(finish_first_search(*w));
}

void MainWindowTest::filter_panel_is_whole_at_the_default_size() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QCOMPARE(w->size(), QSize(1280, 760));
    auto* scroller = w->filter_panel()->findChild<QScrollArea*>();
    QVERIFY(!scroller->verticalScrollBar()->isVisible());
    for (const char* brand : {"TYT", "Baofeng"}) {
        QPushButton* quick = button(*w, brand);
        const QRect shown(quick->mapTo(scroller->viewport(), QPoint(0, 0)), quick->size());
        QVERIFY2(scroller->viewport()->rect().contains(shown), brand);
    }
    // The inputs keep the panel's width less 10 px on each side.
    QCOMPARE(w->filters().query->width(), 225);
    QCOMPARE(w->filters().zone->width(), 225);
    // With room to spare, the buttons keep their whole inner space.
    w->resize(1900, 1000);
    QTest::qWait(20);
    QPushButton* search = button(*w, "Rechercher");
    QCOMPARE(search->height(), search->sizeHint().height());
    QVERIFY(finish_first_search(*w));
}

void MainWindowTest::wheel_over_a_closed_list_scrolls_the_panel() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    // The first search has to be over, so that searching() further down can only be true because
    // of the wheel.
    QVERIFY(finish_first_search(*w));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QComboBox* zone = w->filters().zone;
    // With Qt::WheelFocus the wheel step itself would give the list the focus and change its
    // value. StrongFocus accepts clicks and the Tab key, but not the wheel.
    QCOMPARE(zone->focusPolicy(), Qt::StrongFocus);
    w->filters().query->setFocus();
    QVERIFY(!zone->hasFocus());

    // Count the wheel steps that reach the panel's scroller.
    auto* scroller = w->filter_panel()->findChild<QScrollArea*>();
    struct WheelCount : QObject {
        int steps = 0;
        // Only counts: returning false lets the event go on to the scroller as usual.
        bool eventFilter(QObject*, QEvent* event) override {
            steps += event->type() == QEvent::Wheel;
            return false;
        }
    } reached;
    // Set on the viewport, since a step that the list ignores travels up through its parents and
    // comes to the viewport on its way to the scroller.
    scroller->viewport()->installEventFilter(&reached);
    wheel_step_down(zone);
    QCOMPARE(zone->currentText(), QString("Monde"));
    QVERIFY(!w->searching());
    QCOMPARE(reached.steps, 1);

    // A list that has the focus takes the wheel, as the user chose it.
    zone->setFocus();
    QVERIFY(zone->hasFocus());
    wheel_step_down(zone);
    // One step down moves from the first entry to the second. A change by wheel emits activated()
    // like a choice from the open list, which starts a search, so the test waits for its end.
    QCOMPARE(zone->currentText(), QString("Europe"));
    QVERIFY(finish_search(*w));
}

void MainWindowTest::column_widths_follow_the_table_width_only() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QHeaderView* header = w->tree()->header();
    auto widths = [header] {
        QList<int> sizes;
        for (int i = 0; i < 10; ++i) {
            sizes << header->sectionSize(i);
        }
        return sizes;
    };
    QTest::qWait(20);
    const QList<int> first = widths();
    // The starting widths scaled to the table: "Lien" stays the widest, "Titre" next.
    QVERIFY(first[9] > first[0] && first[0] > first[3]);
    for (int size : first) {
        QVERIFY(size >= 60);
    }
    // The columns fill the table exactly: rounding during the scaling may neither lose a pixel nor
    // add one.
    QCOMPARE(std::accumulate(first.begin(), first.end(), 0), w->tree()->viewport()->width());

    w->resize(1050, 650);
    QTest::qWait(20);
    for (int size : widths()) {
        QVERIFY(size >= 60);
    }
    w->resize(1280, 760);
    QTest::qWait(20);
    // Equal to the pixel after shrinking and growing back. If each resize scaled the result of the
    // one before, rounding and the 60 px floor could shift the proportions a little every time.
    QCOMPARE(widths(), first);

    // After the user drags a heading, the columns scale from the widths the user left.
    header->resizeSection(0, first[0] + 100);
    w->resize(1900, 1000);
    QTest::qWait(20);
    w->resize(1280, 760);
    QTest::qWait(20);
    // Some of the extra 100 px is lost again when the columns are scaled to fit. Apart from
    // rounding and the 60 px floor, a 200 px column in a 1000 px table would become 300 * 1000 /
    // 1100, about 272 px, so the test asks only for more than before.
    QVERIFY(widths()[0] > first[0]);
    QVERIFY(finish_first_search(*w));
}

void MainWindowTest::status_line_is_cut_with_its_whole_text_as_tooltip() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QVERIFY(finish_first_search(*w));
    w->resize(1050, 650);
    const QString whole = QString(
                              "1234 annonces réelles exploitables | 11 plateformes | zone "
                              "Royaume-Uni | liens directs uniquement | mode turbo | ")
                              .repeated(2);
    // The first search is over by now and can no longer replace this text. Cutting may change only
    // what displayed_text() gives; text() must still return the whole string, which the checks
    // below compare.
    w->status_line()->setText(whole);
    QTest::qWait(50);
    auto* status = qobject_cast<quorvane::ElidedLabel*>(w->status_line());
    QVERIFY(status != nullptr);
    QCOMPARE(status->text(), whole);
    QVERIFY(status->displayed_text().endsWith(QChar(0x2026)));
    QCOMPARE(status->toolTip(), whole);
    // A text this long could otherwise push the buttons of the bar aside. "Générateur annonce" is
    // the leftmost of the three that bottom_bar_order() checks.
    QVERIFY(status->geometry().right() < button(*w, "Générateur annonce")->x());

    w->status_line()->setText("Prêt");
    QTest::qWait(50);
    QCOMPARE(status->displayed_text(), QString("Prêt"));
    // A text that fits needs no tooltip, and the one of the longer text must not stay behind.
    QVERIFY(status->toolTip().isEmpty());
}

void MainWindowTest::bottom_bar_order() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    const int generator_x = button(*w, "Générateur annonce")->x();
    const int open_x = button(*w, "Ouvrir annonce")->x();
    const int tech_x = button(*w, "Fiche technique")->x();
    QVERIFY(generator_x < open_x);
    QVERIFY(open_x < tech_x);
    QVERIFY(w->status_line()->x() < generator_x);
    QVERIFY(finish_first_search(*w));
}

// The setting is any JSON value and counts by its truth, not by its meaning: the text "off"
// switches the sound on, and the number 0 switches it off. The inner quotes in the third row are
// what makes it a JSON text.
void MainWindowTest::start_up_cue_follows_the_configuration_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("plays");
    QTest::newRow("true") << QByteArray("true") << true;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("text") << QByteArray("\"off\"") << true;
    QTest::newRow("zero") << QByteArray("0") << false;
}

void MainWindowTest::start_up_cue_follows_the_configuration() {
    QFETCH(QByteArray, value);
    QFETCH(bool, plays);
    TestWindow w(nlohmann::json::parse(value.toStdString()));
    // The start-up cue is already logged when the constructor returns. The click cue comes with
    // the first search, which needs the event loop, so it is checked only after the wait.
    QCOMPARE(w.sounds->count("play startup.wav"), plays ? 1u : 0u);
    QVERIFY(finish_first_search(*w));
    // The automatic first search plays the click cue.
    QCOMPARE(w.sounds->count("play click.wav"), plays ? 1u : 0u);
}

void MainWindowTest::sound_box_switches_the_service() {
    TestWindow w(false);
    // The box starts checked although the configuration switched the sound off, so box and service
    // disagree until the box is used.
    QVERIFY(w->sound_check_box()->isChecked());
    QVERIFY(!w->sound().is_enabled());
    // Unchecking comes first because setChecked(true) on a box that is already checked emits no
    // signal, and the service would stay off.
    w->sound_check_box()->setChecked(false);
    w->sound_check_box()->setChecked(true);
    QVERIFY(w->sound().is_enabled());
    w->sound_check_box()->click();
    QVERIFY(!w->sound().is_enabled());
}

// The rows set these rules: euro signs drop out even between digits, spaces around the number are
// ignored, one sign may lead, and a space, no-break space or dot may separate groups if each group
// after the first has three digits. Other text gives no bound rather than a guess.
void MainWindowTest::int_or_none_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("bound");
    const std::optional<qint64> none;
    QTest::newRow("plain") << "50" << std::optional<qint64>(50);
    QTest::newRow("euro after") << "50 €" << std::optional<qint64>(50);
    QTest::newRow("euro before") << "€50" << std::optional<qint64>(50);
    QTest::newRow("spaces before") << "   50" << std::optional<qint64>(50);
    QTest::newRow("euro inside") << "5€0" << std::optional<qint64>(50);
    QTest::newRow("minus") << "-5" << std::optional<qint64>(-5);
    QTest::newRow("plus") << "+7" << std::optional<qint64>(7);
    QTest::newRow("empty") << "" << none;
    QTest::newRow("blank") << "   " << none;
    QTest::newRow("euro only") << "€" << none;
    QTest::newRow("thousands with a space") << "1 000" << std::optional<qint64>(1000);
    QTest::newRow("thousands with a dot") << "1.000" << std::optional<qint64>(1000);
    QTest::newRow("thousands and euro") << "1 000 €" << std::optional<qint64>(1000);
    QTest::newRow("no-break space") << QString("12\u00a0500") << std::optional<qint64>(12500);
    QTest::newRow("millions") << "-1.000.000" << std::optional<qint64>(-1000000);
    QTest::newRow("group of two") << "1 00" << none;
    QTest::newRow("first group of four") << "1000 000" << none;
    // The outer space goes before the groups are checked, so it leaves no empty group at the end.
    // Two separators between digits do leave one, and the next row is refused.
    QTest::newRow("trailing separator") << "1 000 " << std::optional<qint64>(1000);
    QTest::newRow("two separators") << "1  000" << none;
    QTest::newRow("comma") << "12,5" << none;
    // The group rule tells the two uses of a dot apart: "1.000" has three digits after it and
    // means 1000, while "12.5" has one and is refused instead of becoming 125.
    QTest::newRow("decimal point") << "12.5" << none;
    QTest::newRow("letters") << "abc" << none;
    QTest::newRow("sign alone") << "-" << none;
    // Beyond the qint64 maximum of 9223372036854775807: an overflow gives no bound, not a wrapped
    // or clamped one.
    QTest::newRow("too large") << "99999999999999999999" << none;
}

void MainWindowTest::int_or_none() {
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, bound);
    QCOMPARE(Quorvane::_int_or_none(text), bound);
}

void MainWindowTest::reset_filters_restores_and_searches() {
    TestWindow w;
    QVERIFY(finish_first_search(*w));
    const Quorvane::Filters& f = w->filters();
    f.query->setText("ft-710");
    // setCurrentText() does not emit activated(), so no search starts until the reset button is
    // pressed. On a list that cannot be edited it changes nothing when the text is not an entry,
    // so each value used here has to be in its list.
    f.brand->setCurrentText("Yaesu");
    f.zone->setCurrentText("France");
    f.platform->setCurrentText("eBay");
    f.type_filter->setCurrentText("Scanner");
    f.price_min->setText("10");
    f.price_max->setText("500");
    // Counted as a base, because the first search has already logged a click cue of its own.
    const std::size_t clicks = w.sounds->count("play click.wav");

    QTest::mouseClick(button(*w, "Réinitialiser filtres"), Qt::LeftButton);
    QVERIFY(w->searching());
    QCOMPARE(w.sounds->count("play click.wav"), clicks + 1);
    QVERIFY(f.query->text().isEmpty());
    QCOMPARE(f.brand->currentText(), QString("Toutes"));
    QCOMPARE(f.zone->currentText(), QString("Monde"));
    QCOMPARE(f.platform->currentText(), QString("Toutes"));
    QCOMPARE(f.type_filter->currentText(), QString("Tous"));
    QVERIFY(f.price_min->text().isEmpty());
    QVERIFY(f.price_max->text().isEmpty());
    QVERIFY(finish_search(*w));

    // A reset with every filter already at its initial value searches too.
    w->reset_filters();
    QVERIFY(w->searching());
    QVERIFY(finish_search(*w));
}

void MainWindowTest::quick_brand_fills_both_fields_and_searches() {
    TestWindow w;
    QVERIFY(finish_first_search(*w));
    const std::size_t clicks = w.sounds->count("play click.wav");
    QTest::mouseClick(button(*w, "Icom"), Qt::LeftButton);
    QVERIFY(w->searching());
    // Exactly one cue for one click: filling the list and the text field must not start searches
    // of their own.
    QCOMPARE(w.sounds->count("play click.wav"), clicks + 1);
    QCOMPARE(w->filters().brand->currentText(), QString("Icom"));
    QCOMPARE(w->filters().query->text(), QString("Icom"));
    QVERIFY(finish_search(*w));
}

void MainWindowTest::drop_down_choice_searches_even_for_the_shown_value() {
    TestWindow w;
    QVERIFY(finish_first_search(*w));
    QComboBox* zone = w->filters().zone;
    // Qt emits activated() for every choice the user makes, even of the entry already shown,
    // whereas currentIndexChanged() would stay silent then. Emitting it by hand spares the test
    // from opening the list.
    emit zone->activated(zone->currentIndex());
    QVERIFY(w->searching());
    QVERIFY(finish_search(*w));
    // A value set by the program starts nothing.
    zone->setCurrentText("France");
    QVERIFY(!w->searching());
}

void MainWindowTest::enter_searches_in_the_main_window_only() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QVERIFY(finish_first_search(*w));
    // Activated again after the wait, as keyboard focus and window shortcuts work only in the
    // active window.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));

    w->filters().query->setFocus();
    QTest::keyClick(w->filters().query, Qt::Key_Return);
    QVERIFY(w->searching());
    QVERIFY(finish_search(*w));

    quorvane::GeneratorWindow* generator = w->generator_dialog();
    generator->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(generator));
    // The generator belongs to the main window, so a Return shortcut there with too wide a context
    // would react to this key as well and start a search behind the user's back.
    generator->field(0)->setFocus();
    QTest::keyClick(generator->field(0), Qt::Key_Return);
    QVERIFY(!w->searching());
}

void MainWindowTest::sort_clicks_follow_the_direction_rule() {
    TestWindow w;
    QVERIFY(finish_first_search(*w));
    // A click on an empty table records the column and its direction.
    w->sort_by("Prix");
    QCOMPARE(w->sort_column(), std::optional<QString>("Prix"));
    QVERIFY(!w->sort_reverse());

    // populate() puts in new rows but keeps the column and direction recorded on the empty table,
    // so the next click on "Prix" turns the direction round.
    w->populate(SAMPLE);
    w->sort_by("Prix");  // the second click on the same heading: dearest first
    QCOMPARE(column(*w, 4), QStringList({"900 €", "650 €", "650 €", "200 €"}));
    // Both ads cost 650 € and Kenwood comes first in SAMPLE. The descending sort must be stable
    // too: sorting upwards and then reversing the list would put the Icom first.
    QCOMPARE(column(*w, 0).at(1), QString("Kenwood TS590 complet"));  // the tie keeps its order
    w->sort_by("Prix");
    QCOMPARE(column(*w, 4), QStringList({"200 €", "650 €", "650 €", "900 €"}));

    w->sort_by("Titre");
    QVERIFY(!w->sort_reverse());
    w->sort_by("Marque");
    w->sort_by("Titre");  // the click on another column restarted the rule
    QVERIFY(!w->sort_reverse());
    QCOMPARE(column(*w, 0), QStringList({"Icom IC7300", "Kenwood TS590 complet", "Lincoln II CB",
                                         "Yaesu FT-710 comme neuf"}));
    // The sort touches the table only.
    QCOMPARE(w->results().size(), 0u);
    // populate() fills the table and the counters, but not results(). That list is empty here
    // because the requests of the first search failed.
    QCOMPARE(w->stat_label("annonces")->text(), QString("4"));
}

void MainWindowTest::sort_state_outlives_a_search() {
    TestWindow w;
    QVERIFY(finish_first_search(*w));
    w->populate(SAMPLE);
    w->sort_by("Prix");
    w->refresh_search();
    QVERIFY(finish_search(*w));
    w->populate(SAMPLE);
    QCOMPARE(column(*w, 4), QStringList({"900 €", "650 €", "200 €", "650 €"}));  // list order
    // Still the second click on "Prix", although a search and two new sets of rows came in
    // between, so it sorts downwards.
    w->sort_by("Prix");
    QVERIFY(w->sort_reverse());
    QCOMPARE(column(*w, 4).first(), QString("900 €"));
}

void MainWindowTest::sorting_clears_the_selection() {
    TestWindow w;
    QVERIFY(finish_first_search(*w));
    w->populate(SAMPLE);
    select_rows(*w, {1});
    QVERIFY(w->_selected_values().has_value());
    // Section 2 is "Modèle". Emitting the header's signal instead of calling sort_by() also covers
    // the connection between the two.
    emit w->tree()->header()->sectionClicked(2);
    QCOMPARE(w->sort_column(), std::optional<QString>("Modèle"));
    QVERIFY(!w->_selected_values().has_value());
    MessageBoxCloser closer;
    w->open_selected();
    w->show_tech();
    QVERIFY(opened_->urls.isEmpty());
    // One box for two calls: without a selection show_tech() asks for one, while open_selected()
    // simply returns.
    QCOMPARE(closer.boxes().size(), 1u);
    QCOMPARE(closer.boxes()[0].text, QString("Sélectionne une annonce."));
}

void MainWindowTest::open_selected_opens_web_addresses_only() {
    TestWindow w;
    QVERIFY(finish_first_search(*w));
    MessageBoxCloser closer;
    w->populate(SAMPLE);
    w->open_selected();  // nothing selected: nothing happens
    QVERIFY(opened_->urls.isEmpty());

    select_rows(*w, {3, 1});  // the topmost selected row counts
    w->open_selected();
    QCOMPARE(opened_->urls, QList<QUrl>{QUrl("https://www.leboncoin.fr/ad/2")});

    select_rows(*w, {3});
    QTest::mouseClick(button(*w, "Ouvrir annonce"), Qt::LeftButton);
    QCOMPARE(opened_->urls.last(), QUrl("http://www.leboncoin.fr/ad/4"));

    select_rows(*w, {2});  // an ftp link goes nowhere
    w->open_selected();
    // The two are the https and the http link. init() set a handler for ftp too, so an opened ftp
    // link would have been counted.
    QCOMPARE(opened_->urls.size(), 2);

    // A script, a local file, a scheme that merely begins like http, and no link at all. "httpx"
    // fails only if the whole scheme is compared; a test for the prefix "http" would let it
    // through.
    std::vector<Listing> odd{listing("a", "", 1, "javascript:alert(1)"),
                             listing("b", "", 1, "file:///etc/passwd"),
                             listing("c", "", 1, "httpx://example.org/"), listing("d", "", 1, "")};
    w->populate(odd);
    for (int row = 0; row < 4; ++row) {
        select_rows(*w, {row});
        w->open_selected();
    }
    QCOMPARE(opened_->urls.size(), 2);
    // Each link that goes nowhere says so.
    QCOMPARE(closer.boxes().size(), 5u);
    // One box comes from the ftp row and four from the odd links; the call with nothing selected
    // added none.
    for (const auto& box : closer.boxes()) {
        QCOMPARE(box.title, QString("Ouvrir annonce"));
        QCOMPARE(box.format, Qt::PlainText);
    }
    // Box 0 belongs to the ftp row, so box 1 is the first odd link. The link is quoted as it came,
    // which is why the plain text format above matters.
    QVERIFY(closer.boxes()[1].text.endsWith("javascript:alert(1)"));
}

void MainWindowTest::open_selected_takes_links_with_loose_characters() {
    TestWindow w;
    QVERIFY(finish_first_search(*w));
    MessageBoxCloser closer;
    // The bar, braces, caret and space may not stand raw in a URL, and QUrl's strict mode would
    // call this one invalid. Tolerant parsing encodes them; the decoded query further down shows
    // that nothing was lost on the way.
    const std::string link = "https://www.ricardo.ch/fr/a/icom-ic-7300?s=a|b{c}^d e";
    w->populate({listing("Icom IC-7300", "IC-7300", 900, link)});
    select_rows(*w, {0});
    w->open_selected();
    QCOMPARE(opened_->urls.size(), 1);
    const QUrl& opened = opened_->urls[0];
    QVERIFY(opened.isValid());
    QCOMPARE(opened.host(), QString("www.ricardo.ch"));
    QCOMPARE(opened.query(QUrl::FullyDecoded), QString("s=a|b{c}^d e"));
    QVERIFY(closer.boxes().empty());
}

void MainWindowTest::double_click_opens_the_ad() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QVERIFY(finish_first_search(*w));
    w->populate(SAMPLE);
    QWidget* viewport = w->tree()->viewport();

    // A double click arrives as a click followed by a double-click event.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, row_centre(*w, 1));
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, row_centre(*w, 1));
    QCOMPARE(opened_->urls, QList<QUrl>{QUrl("https://www.leboncoin.fr/ad/2")});

    // Below the last row: the row already selected opens.
    const QPoint below(10, viewport->height() - 5);
    // Four rows of 28 px take 112 px, so a point 5 px above the lower edge should lie on no row;
    // this makes sure of it before the clicks.
    QVERIFY(!w->tree()->indexAt(below).isValid());
    // In ExtendedSelection mode a plain click on empty space normally clears the selection. The
    // table has to keep it, or the double click would find no row to open.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, below);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, below);
    QCOMPARE(opened_->urls.size(), 2);
    QCOMPARE(opened_->urls.last(), QUrl("https://www.leboncoin.fr/ad/2"));
}

void MainWindowTest::right_button_keeps_the_selection_and_offers_two_entries() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QVERIFY(finish_first_search(*w));
    w->populate(SAMPLE);
    select_rows(*w, {0});

    // The press is on row 1 while row 0 is selected. The menu must act on the selection and not on
    // the row under the pointer, which the FT-710 title and the last check confirm.
    QTest::mousePress(w->tree()->viewport(), Qt::RightButton, {}, row_centre(*w, 1));
    // The press must return while the menu is still open. A menu that ran its own event loop with
    // exec() would hold the test inside mousePress().
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->actions().size(), 3);
    QCOMPARE(menu->actions()[0]->text(), QString("Ouvrir annonce"));
    QCOMPARE(menu->actions()[1]->text(), QString("Fiche technique"));
    QCOMPARE(menu->actions()[2]->text(), QString("Copier le lien"));
    QVERIFY(!menu->isTearOffEnabled());

    MessageBoxCloser closer;
    // Blocks until the closer's timer has recorded and closed the box, so the record is complete
    // when trigger() returns.
    menu->actions()[1]->trigger();
    menu->close();
    QCOMPARE(closer.boxes().size(), 1u);
    QCOMPARE(closer.boxes()[0].title, QString("Fiche technique FT-710"));
    QCOMPARE(w->_selected_values()->at(0), SAMPLE[0].title);
}

void MainWindowTest::show_tech_boxes() {
    TestWindow w;
    QVERIFY(finish_first_search(*w));
    w->populate(SAMPLE);
    MessageBoxCloser closer;

    // Nothing is selected yet, which gives box 0 with the request to choose an ad.
    QTest::mouseClick(button(*w, "Fiche technique"), Qt::LeftButton);
    // With several rows selected the topmost counts: row 0, so box 1 shows the FT-710.
    select_rows(*w, {2, 0});
    w->show_tech();
    select_rows(*w, {1});
    w->show_tech();
    select_rows(*w, {2});
    w->show_tech();

    const std::vector<quorvane::testing::SeenBox>& boxes = closer.boxes();
    QCOMPARE(boxes.size(), 4u);
    for (const auto& box : boxes) {
        QCOMPARE(box.icon, QMessageBox::Information);
        QCOMPARE(box.format, Qt::PlainText);
    }
    QCOMPARE(boxes[0].title, QString("Fiche technique"));
    QCOMPARE(boxes[0].text, QString("Sélectionne une annonce."));
    QCOMPARE(boxes[1].title, QString("Fiche technique FT-710"));
    QCOMPARE(boxes[1].text, QString("brand : Yaesu\npower : 100 W\nbands : HF + 50 MHz\n"
                                    "modes : SSB, CW, AM, FM, RTTY, DATA\nyear : 2022\n"
                                    "weight : 4,5 kg\nmarket : 780 à 1250 €"));
    QCOMPARE(boxes[2].title, QString("Fiche technique"));
    QCOMPARE(boxes[2].text, QString("Aucune fiche intégrée pour TS590 pour le moment."));
    // Row 2 has an empty model, which leaves two spaces in a row where the name would stand.
    QCOMPARE(boxes[3].text, QString("Aucune fiche intégrée pour  pour le moment."));
}

void MainWindowTest::generator_windows_are_owned_and_not_modal() {
    // Held by pointer so that the main window can be destroyed in the middle of the test.
    auto w = std::make_unique<TestWindow>();
    QVERIFY(finish_first_search(**w));
    QTest::mouseClick(button(**w, "Générateur annonce"), Qt::LeftButton);
    quorvane::GeneratorWindow* second = (*w)->generator_dialog();
    const auto windows = (*w)->findChildren<quorvane::GeneratorWindow*>();
    // One from the button and one from the direct call: each opens a new window instead of raising
    // the first.
    QCOMPARE(windows.size(), 2);
    QVERIFY(second->isVisible());
    QCOMPARE(second->windowModality(), Qt::NonModal);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // A QPointer turns null when its object is deleted, so it shows that the generator goes with
    // its owner. A plain pointer could not be tested after that.
    QPointer<quorvane::GeneratorWindow> watched(second);
    w.reset();
    QVERIFY(watched.isNull());
}

void MainWindowTest::unreadable_prices_show_red_with_a_tooltip() {
    TestWindow w;
    QVERIFY(finish_first_search(*w));
    QLineEdit* price_min = w->filters().price_min;
    price_min->setText("12,5");
    // The mark is read from the field's property, not from a painted colour.
    QVERIFY(price_min->property("unreadable").toBool());
    QVERIFY(price_min->toolTip().contains("Prix illisible"));
    // An unreadable price is left out of the request, just as an empty field is, so the mark and
    // the tooltip are what tells the user that the bound does not apply.
    QCOMPARE(w->filter_panel()->request().price_min, std::nullopt);
    price_min->setText("1 000 €");
    QVERIFY(!price_min->property("unreadable").toBool());
    QVERIFY(price_min->toolTip().isEmpty());
    QCOMPARE(w->filter_panel()->request().price_min, std::optional<std::int64_t>(1000));
    // An empty field has no bound either but is no mistake, so the mark must not hang on the
    // missing number alone.
    price_min->clear();
    QVERIFY(!price_min->property("unreadable").toBool());
}

void MainWindowTest::sort_indicator_follows_the_sort_until_a_new_search() {
    TestWindow w;
    QVERIFY(finish_first_search(*w));
    QHeaderView* header = w->tree()->header();
    w->populate(SAMPLE);
    QVERIFY(!header->isSortIndicatorShown());
    w->sort_by("Prix");
    QVERIFY(header->isSortIndicatorShown());
    // Section 4 is "Prix".
    QCOMPARE(header->sortIndicatorSection(), 4);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    w->sort_by("Prix");
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    // New rows stand in the engine's order; the sort state stays for the next click.
    w->populate(SAMPLE);
    QVERIFY(!header->isSortIndicatorShown());
    // The arrow describes the rows on show, while the sort state serves the next click, so one can
    // be gone and the other still set.
    QVERIFY(w->sort_reverse());
}

void MainWindowTest::copy_link_and_the_keyboard_menu() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.window.get()));
    QVERIFY(finish_first_search(*w));
    w->populate(SAMPLE);
    select_rows(*w, {1});
    // Needed for Ctrl+C to reach the table: a text field with the focus would take the key for its
    // own copy.
    w->tree()->setFocus();
    QTest::keyClick(w->tree(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("https://www.leboncoin.fr/ad/2"));

    // The Menu key and Shift+F10 open the same menu as the right button.
    QContextMenuEvent menu_key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                               w->tree()->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w->tree()->viewport(), &menu_key);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->actions().size(), 3);
    // The selection changes while the menu is open. The entry has to look up the selected row when
    // it is triggered; a link stored when the menu was built would still be ad/2.
    select_rows(*w, {3});
    menu->actions()[2]->trigger();
    menu->close();
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("http://www.leboncoin.fr/ad/4"));
    // The first menu has to be gone, or the check after Shift+F10 could find it and pass without a
    // new one.
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    QTest::keyClick(w->tree(), Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
    QApplication::activePopupWidget()->close();
}

void MainWindowTest::cut_cells_have_their_whole_text_as_tooltip() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QVERIFY(finish_first_search(*w));
    // Two hundred characters are far wider than the title column at the starting window size.
    const std::string long_title(200, 'x');
    w->populate({listing(long_title, "FT-710", 900, "https://www.leboncoin.fr/ad/1")});
    const QAbstractItemModel* model = w->tree()->model();
    QCOMPARE(w->tree()->cut_cell_text(model->index(0, 0)), QString::fromStdString(long_title));
    QVERIFY(w->tree()->cut_cell_text(model->index(0, 4)).isEmpty());  // "900 €" fits
}

void MainWindowTest::escape_closes_the_generator_and_the_sheet() {
    TestWindow w;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
    QVERIFY(finish_first_search(*w));
    QPointer<quorvane::GeneratorWindow> generator(w->generator_dialog());
    generator->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(generator));
    QTest::keyClick(generator->field(0), Qt::Key_Escape);
    // The pointer turns null only when the window is deleted, not when it is hidden. Deletion may
    // come later through the event loop, so the check is repeated while events run.
    QTRY_VERIFY(generator.isNull());

    w->populate(SAMPLE);
    select_rows(*w, {0});
    bool pressed = false;
    // show_tech() holds the test in the box's own event loop, so the key press has to be arranged
    // beforehand. If no box is open after 100 ms, "pressed" stays false. A MessageBoxCloser must
    // not live here, as it would close the box before Escape could.
    QTimer::singleShot(100, [&pressed] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            pressed = true;
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    w->show_tech();  // returns once the box is closed
    QVERIFY(pressed);
}

void MainWindowTest::export_writes_the_table_as_shown() {
    TestWindow w;
    QVERIFY(finish_first_search(*w));
    w->populate(SAMPLE);
    w->sort_by("Prix");
    TemporaryFolder folder;
    const QString csv = QString::fromStdString((folder.path() / "annonces.csv").string());
    // export_table() returns an error message, and an empty string means that the file was
    // written.
    QVERIFY(w->export_table(csv, quorvane::ExportFormat::csv).isEmpty());
    QFile written(csv);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(written.readAll()).split("\r\n");
    QCOMPARE(lines.size(), 6);                       // BOM and headings, four rows, the empty end
    QVERIFY(lines[1].startsWith("Lincoln II CB;"));  // cheapest first, as shown
    const QString jsonl = QString::fromStdString((folder.path() / "annonces.jsonl").string());
    QVERIFY(w->export_table(jsonl, quorvane::ExportFormat::json_lines).isEmpty());
    QVERIFY(QFileInfo(jsonl).size() > 0);

    // A file that cannot be written says so.
    const QString nowhere = QString::fromStdString((folder.path() / "missing" / "a.csv").string());
    // The folder "missing" is not created, so the file cannot be opened and the message must not
    // be empty.
    QVERIFY(!w->export_table(nowhere, quorvane::ExportFormat::csv).isEmpty());
}

void MainWindowTest::geometry_and_chosen_widths_are_remembered() {
    TemporaryFolder folder;
    // One settings file serves three windows in turn: each reads what the one before stored. It is
    // declared before them and so outlives them, since they keep a pointer to it.
    QSettings memory(QString::fromStdString((folder.path() / "quorvane.conf").string()),
                     QSettings::IniFormat);
    const auto offline = [&memory] {
        return std::make_unique<Quorvane>(false, offline_engine_settings(),
                                          quorvane::SoundOutput{{}, {}, [] {}}, &memory);
    };
    {
        auto first = offline();
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first.get()));
        QVERIFY(finish_first_search(*first));
        QCOMPARE(first->size(), QSize(1280, 760));  // the first run: the starting size
        first->resize(1400, 820);
        QTest::qWait(20);
        first->tree()->header()->resizeSection(0, first->tree()->header()->sectionSize(0) + 150);
        // Closing is what stores the size and the widths, so the window is closed properly before
        // the end of the block destroys it.
        QVERIFY(first->close());
    }
    auto second = offline();
    second->show();
    QVERIFY(QTest::qWaitForWindowExposed(second.get()));
    QCOMPARE(second->size(), QSize(1400, 820));
    QTest::qWait(20);
    // The user's proportions, scaled to the table: "Titre" wider than it starts.
    quorvane::ColumnWidths starting{};
    for (std::size_t i = 0; i < starting.size(); ++i) {
        starting[i] = quorvane::RESULT_COLUMNS[i].width;
    }
    // The stored widths are scaled to this table, so the fair comparison is the starting widths
    // scaled to the same table, not the plain 260 px of "Titre".
    const int table_width = second->tree()->viewport()->width();
    // The user added 150 px, but scaling takes part of that back, so the test asks for a lead of
    // 60 px.
    QVERIFY(second->tree()->header()->sectionSize(0) >
            quorvane::fitted_column_widths(starting, table_width)[0] + 60);
    QVERIFY(finish_first_search(*second));

    // A geometry that no longer fits the screen is not taken.
    second->resize(1900, 1060);
    // Reaches to x = 2900 and y = 1960, so the case assumes a screen smaller than that. The third
    // window then has to fall back to the starting size.
    second->move(1000, 900);
    QVERIFY(second->close());
    second.reset();
    auto third = offline();
    QCOMPARE(third->size(), QSize(1280, 760));
    QVERIFY(finish_first_search(*third));
}

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
