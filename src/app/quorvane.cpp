#include "app/quorvane.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <array>
#include <string_view>
#include <utility>

#include "app/generator_window.h"
#include "app/resource_root.h"
#include "app/theme.h"
#include "data/catalog.h"

namespace quorvane {

namespace {

constexpr int FILTER_PANEL_WIDTH = 245;
constexpr int FIRST_SEARCH_DELAY_MS = 300;

struct Counter {
    std::string_view name;
    std::string_view caption;
};

constexpr std::array<Counter, 5> COUNTERS{{
    {"annonces", "ANNONCES"},
    {"marques", "MARQUES"},
    {"types", "TYPES"},
    {"pays", "PAYS"},
    {"plateformes", "PLATEFORMES"},
}};

QString to_qstring(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

template <std::size_t N>
QStringList choices(std::string_view first, const std::array<std::string_view, N>& rest) {
    QStringList list;
    if (!first.empty()) {
        list << to_qstring(first);
    }
    for (std::string_view item : rest) {
        list << to_qstring(item);
    }
    return list;
}

QLabel* plain_label(const QString& text, const char* style_name = nullptr) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    if (style_name != nullptr) {
        label->setObjectName(style_name);
    }
    return label;
}

QFrame* panel_frame() {
    auto* frame = new QFrame;
    frame->setObjectName(style_role::PANEL);
    return frame;
}

// Adds a widget to a column with space around it, either stretched over the column's width
// or kept at its own width at the left.
void add_spaced(QVBoxLayout* column, QWidget* widget, QMargins space, bool full_width) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(space);
    row->setSpacing(0);
    row->addWidget(widget);
    if (!full_width) {
        row->addStretch(1);
    }
    column->addLayout(row);
}

}  // namespace

Quorvane::Quorvane(const nlohmann::json& sounds_enabled, EngineSettings engine_settings,
                   SoundOutput sound_output)
    : engine_(std::move(engine_settings)),
      sound_(sounds_enabled, std::move(sound_output)),
      search_([](SearchEngine& engine, const SearchRequest& request) {
          return engine.search(request);
      }) {
    setWindowTitle(QStringLiteral("Quorvane - V4.0 Turbo"));
    resize(1280, 760);
    setMinimumSize(1050, 650);
    // A missing or unusable icon leaves the default one.
    setWindowIcon(QIcon(
        QString::fromStdU16String(resource_path("assets/icons/quorvane.ico").generic_u16string())));

    _setup_style();
    _build_ui();
    sound_.startup();
    QTimer::singleShot(FIRST_SEARCH_DELAY_MS, this, &Quorvane::refresh_search);
}

Quorvane::~Quorvane() {
    if (worker_.joinable()) {
        engine_.cancel();
    }
    _join_worker();
}

void Quorvane::closeEvent(QCloseEvent* event) {
    // A running search must not keep the process alive once the window is gone.
    if (searching_) {
        engine_.cancel();
    }
    QMainWindow::closeEvent(event);
}

void Quorvane::_setup_style() {
    apply_application_theme();
    setStyleSheet(window_style_sheet());
}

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

    auto* main_area = new QHBoxLayout;
    main_area->setContentsMargins(12, 6, 12, 6);
    main_area->setSpacing(0);
    main_area->addWidget(_build_filter_panel());
    main_area->addSpacing(10);
    main_area->addWidget(_build_results_area(), 1);
    bands->addLayout(main_area, 1);

    bands->addWidget(_build_bottom_bar());
    setCentralWidget(central);

    // Enter starts a search from any widget of this window; other windows have their own.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &Quorvane::refresh_search);
    }
}

QWidget* Quorvane::_build_filter_panel() {
    QFrame* contents = panel_frame();
    auto* column = new QVBoxLayout(contents);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    add_spaced(column,
               plain_label(QStringLiteral("Filtres intelligents"), style_role::PANEL_HEADING),
               {10, 12, 10, 4}, false);
    filters_.query = _entry(column, QStringLiteral("Recherche"));
    filters_.brand = _combo(column, QStringLiteral("Marque"), choices(ANY_BRAND, BRANDS));
    filters_.type_filter = _combo(column, QStringLiteral("Type"), choices(ANY_TYPE, TYPES));
    filters_.zone = _combo(column, QStringLiteral("Zone/Pays"), choices("", ZONES));
    filters_.platform =
        _combo(column, QStringLiteral("Plateforme"), choices(ANY_PLATFORM, PLATFORMS));
    filters_.price_min = _entry(column, QStringLiteral("Prix min €"));
    filters_.price_max = _entry(column, QStringLiteral("Prix max €"));

    auto* search_button = new QPushButton(QStringLiteral("Rechercher"));
    connect(search_button, &QPushButton::clicked, this, &Quorvane::refresh_search);
    add_spaced(column, search_button, {10, 10, 10, 4}, true);

    auto* reset_button = new QPushButton(QStringLiteral("Réinitialiser filtres"));
    connect(reset_button, &QPushButton::clicked, this, &Quorvane::reset_filters);
    add_spaced(column, reset_button, {10, 4, 10, 4}, true);

    // The box starts ticked whatever the configuration says; the service starts from it.
    sound_var = new QCheckBox(QStringLiteral("Sons ON/OFF"));
    sound_var->setChecked(true);
    connect(sound_var, &QCheckBox::toggled, this,
            [this](bool checked) { sound_.set_enabled(checked); });
    add_spaced(column, sound_var, {10, 10, 10, 10}, false);

    add_spaced(column,
               plain_label(QStringLiteral("Marques rapides"), style_role::SMALL_PANEL_HEADING),
               {10, 10, 10, 4}, false);
    QFrame* grid_frame = panel_frame();
    auto* grid = new QGridLayout(grid_frame);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(4);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    for (std::size_t i = 0; i < QUICK_BRAND_COUNT; ++i) {
        const QString brand = to_qstring(BRANDS[i]);
        auto* button = new QPushButton(brand);
        connect(button, &QPushButton::clicked, this, [this, brand] { quick_brand(brand); });
        grid->addWidget(button, static_cast<int>(i / 2), static_cast<int>(i % 2));
    }
    add_spaced(column, grid_frame, {8, 0, 8, 0}, true);
    column->addStretch(1);

    // A window too short for the whole panel scrolls it instead of squeezing it, so the
    // last quick brands stay within reach whatever the font's height.
    auto* scroller = new QScrollArea;
    scroller->setObjectName(style_role::PANEL);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroller->setWidgetResizable(true);
    scroller->setWidget(contents);

    filter_panel_ = panel_frame();
    filter_panel_->setFixedWidth(FILTER_PANEL_WIDTH);
    auto* panel_layout = new QVBoxLayout(filter_panel_);
    panel_layout->setContentsMargins(0, 0, 0, 0);
    panel_layout->addWidget(scroller);
    return filter_panel_;
}

QLineEdit* Quorvane::_entry(QVBoxLayout* parent, const QString& caption) {
    add_spaced(parent, plain_label(caption), {10, 8, 10, 2}, false);
    auto* entry = new QLineEdit;
    add_spaced(parent, entry, {10, 0, 10, 0}, true);
    return entry;
}

QComboBox* Quorvane::_combo(QVBoxLayout* parent, const QString& caption,
                            const QStringList& choices) {
    add_spaced(parent, plain_label(caption), {10, 8, 10, 2}, false);
    auto* combo = new QComboBox;
    combo->setEditable(false);
    combo->addItems(choices);
    // activated fires on every choice from the list, the value already shown included, and
    // never when the program sets the value.
    connect(combo, &QComboBox::activated, this, &Quorvane::refresh_search);
    add_spaced(parent, combo, {10, 0, 10, 0}, true);
    return combo;
}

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
        stat_labels.emplace(std::string(counter.name), value);
        boxes->addWidget(box, 1);
    }
    column->addWidget(strip);
    column->addSpacing(8);

    nb_lbl = plain_label(QStringLiteral("Résultats"), style_role::RESULTS_LABEL);
    column->addWidget(nb_lbl, 0, Qt::AlignLeft);

    model_ = new ResultsModel(this);
    tree_ = new QTreeView;
    tree_->setModel(model_);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setUniformRowHeights(true);
    tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setSortingEnabled(false);
    tree_->setAllColumnsShowFocus(true);
    tree_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    tree_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QHeaderView* header = tree_->header();
    header->setSortIndicatorShown(false);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(RESULT_COLUMN_MIN_WIDTH);
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (std::size_t i = 0; i < RESULT_COLUMNS.size(); ++i) {
        header->resizeSection(static_cast<int>(i), RESULT_COLUMNS[i].width);
    }
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        sort_by(to_qstring(RESULT_COLUMNS[static_cast<std::size_t>(section)].title));
    });
    tree_->viewport()->installEventFilter(this);
    column->addWidget(tree_, 1);
    return area;
}

QWidget* Quorvane::_build_bottom_bar() {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 12, 8);
    row->setSpacing(0);
    status = plain_label(QStringLiteral("Prêt"), style_role::STATUS_LINE);
    row->addWidget(status);
    row->addStretch(1);

    // Read from the left: "Générateur annonce", "Ouvrir annonce", "Fiche technique".
    auto add_button = [row](QPushButton* button) {
        row->addSpacing(4);
        row->addWidget(button);
        row->addSpacing(4);
    };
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

void Quorvane::_fit_columns_to_table(int table_width) {
    QHeaderView* header = tree_->header();
    const int count = header->count();
    int total = 0;
    for (int i = 0; i < count; ++i) {
        total += header->sectionSize(i);
    }
    if (total <= 0 || table_width <= 0 || total == table_width) {
        return;
    }
    // Every column takes its share of the change, down to the minimum width.
    int given = 0;
    for (int i = 0; i < count; ++i) {
        const int size = header->sectionSize(i);
        const int scaled =
            i + 1 < count ? static_cast<int>(static_cast<long long>(size) * table_width / total)
                          : table_width - given;
        const int width = std::max(RESULT_COLUMN_MIN_WIDTH, scaled);
        header->resizeSection(i, width);
        given += width;
    }
}

bool Quorvane::eventFilter(QObject* watched, QEvent* event) {
    if (watched != tree_->viewport()) {
        return QMainWindow::eventFilter(watched, event);
    }
    switch (event->type()) {
        case QEvent::Resize:
            _fit_columns_to_table(tree_->viewport()->width());
            return false;
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) {
                // The right button selects nothing; the menu acts on the selection as it is.
                context_menu(mouse->globalPosition().toPoint());
                return true;
            }
            // A press below the last row leaves the selection as it is.
            return mouse->button() == Qt::LeftButton &&
                   !tree_->indexAt(mouse->position().toPoint()).isValid();
        }
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                open_selected();
                return true;
            }
            return false;
        }
        default:
            return false;
    }
}

GeneratorWindow* Quorvane::generator_dialog() {
    auto* window = new GeneratorWindow(this);
    window->show();
    return window;
}

void Quorvane::set_search_function(SearchFunction search) {
    search_ = std::move(search);
}

QLabel* Quorvane::stat_label(const std::string& counter) const {
    const auto found = stat_labels.find(counter);
    return found == stat_labels.end() ? nullptr : found->second;
}

}  // namespace quorvane
