#include "app/filter_panel.h"

#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <array>
#include <string_view>

#include "app/qt_text.h"
#include "app/theme.h"
#include "app/widgets.h"
#include "data/catalog.h"

namespace quorvane {

namespace {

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

// A closed drop-down list that changes its value only under the wheel when it has the focus;
// otherwise the wheel scrolls the panel, and a value never changes (nor a search starts) as
// the pointer passes over it.
class PanelComboBox : public QComboBox {
  public:
    PanelComboBox() { setFocusPolicy(Qt::StrongFocus); }

  protected:
    void wheelEvent(QWheelEvent* event) override {
        if (hasFocus()) {
            QComboBox::wheelEvent(event);
            return;
        }
        for (QWidget* outer = parentWidget(); outer != nullptr; outer = outer->parentWidget()) {
            if (auto* scroller = qobject_cast<QAbstractScrollArea*>(outer)) {
                QCoreApplication::sendEvent(scroller->viewport(), event);
                return;
            }
        }
        event->ignore();
    }
};

// Panel buttons may lose some of their inner space when the window is too short for the
// whole panel, down to the height of their text, before the panel has to scroll.
QPushButton* panel_button(const QString& text) {
    auto* button = new QPushButton(text);
    button->setSizePolicy(button->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    return button;
}

constexpr int SQUEEZED_BUTTON_SPACE = 4;

}  // namespace

FilterPanel::FilterPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(style_role::PANEL);
    setFixedWidth(WIDTH);

    QFrame* contents = panel_frame();
    auto* column = new QVBoxLayout(contents);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    add_spaced(column,
               plain_label(QStringLiteral("Filtres intelligents"), style_role::PANEL_HEADING),
               {10, 12, 10, 4}, false);
    fields_.query = _entry(column, QStringLiteral("Recherche"));
    fields_.brand = _combo(column, QStringLiteral("Marque"), choices(ANY_BRAND, BRANDS));
    fields_.type_filter = _combo(column, QStringLiteral("Type"), choices(ANY_TYPE, TYPES));
    fields_.zone = _combo(column, QStringLiteral("Zone/Pays"), choices("", ZONES));
    fields_.platform =
        _combo(column, QStringLiteral("Plateforme"), choices(ANY_PLATFORM, PLATFORMS));
    fields_.price_min = _entry(column, QStringLiteral("Prix min €"));
    fields_.price_max = _entry(column, QStringLiteral("Prix max €"));
    _watch_price(fields_.price_min);
    _watch_price(fields_.price_max);

    auto* search_button = panel_button(QStringLiteral("Rechercher"));
    connect(search_button, &QPushButton::clicked, this, &FilterPanel::search_requested);
    add_spaced(column, search_button, {10, 10, 10, 4}, true);

    auto* reset_button = panel_button(QStringLiteral("Réinitialiser filtres"));
    connect(reset_button, &QPushButton::clicked, this, &FilterPanel::reset_requested);
    add_spaced(column, reset_button, {10, 4, 10, 4}, true);

    // The box starts ticked whatever the configuration says; the service starts from it.
    sound_check_box_ = new QCheckBox(QStringLiteral("Sons ON/OFF"));
    sound_check_box_->setChecked(true);
    connect(sound_check_box_, &QCheckBox::toggled, this, &FilterPanel::sound_toggled);
    add_spaced(column, sound_check_box_, {10, 10, 10, 10}, false);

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
        auto* button = panel_button(brand);
        connect(button, &QPushButton::clicked, this,
                [this, brand] { emit quick_brand_requested(brand); });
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

    auto* panel_layout = new QVBoxLayout(this);
    panel_layout->setContentsMargins(0, 0, 0, 0);
    panel_layout->addWidget(scroller);
}

QLineEdit* FilterPanel::_entry(QVBoxLayout* parent, const QString& caption) {
    add_spaced(parent, plain_label(caption), {10, 8, 10, 2}, false);
    auto* entry = new QLineEdit;
    add_spaced(parent, entry, {10, 0, 10, 0}, true);
    return entry;
}

QComboBox* FilterPanel::_combo(QVBoxLayout* parent, const QString& caption,
                               const QStringList& choices) {
    add_spaced(parent, plain_label(caption), {10, 8, 10, 2}, false);
    auto* combo = new PanelComboBox;
    combo->setEditable(false);
    combo->addItems(choices);
    // activated fires on every choice from the list, the value already shown included, and
    // never when the program sets the value.
    connect(combo, &QComboBox::activated, this, &FilterPanel::search_requested);
    add_spaced(parent, combo, {10, 0, 10, 0}, true);
    return combo;
}

void FilterPanel::showEvent(QShowEvent* event) {
    // The font is known once the style sheet has been applied, that is by now.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setMinimumHeight(button->fontMetrics().height() + SQUEEZED_BUTTON_SPACE);
    }
    QFrame::showEvent(event);
}

SearchRequest FilterPanel::request() const {
    SearchRequest request;
    request.query = to_utf8(fields_.query->text());
    request.brand = to_utf8(fields_.brand->currentText());
    request.zone = to_utf8(fields_.zone->currentText());
    request.platform = to_utf8(fields_.platform->currentText());
    request.type = to_utf8(fields_.type_filter->currentText());
    request.price_min = price_bound(fields_.price_min->text());
    request.price_max = price_bound(fields_.price_max->text());
    return request;
}

void FilterPanel::reset() {
    fields_.query->clear();
    fields_.brand->setCurrentText(to_qstring(ANY_BRAND));
    fields_.zone->setCurrentText(to_qstring(ZONES.front()));
    fields_.platform->setCurrentText(to_qstring(ANY_PLATFORM));
    fields_.type_filter->setCurrentText(to_qstring(ANY_TYPE));
    fields_.price_min->clear();
    fields_.price_max->clear();
}

void FilterPanel::set_quick_brand(const QString& brand) {
    fields_.brand->setCurrentText(brand);
    fields_.query->setText(brand);
}

PriceReading FilterPanel::read_price(const QString& text) {
    const QString number = QString(text).remove(QChar(0x20AC)).trimmed();
    if (number.isEmpty()) {
        return {std::nullopt, true};
    }
    const qsizetype digits_start = number.startsWith('+') || number.startsWith('-') ? 1 : 0;
    // Digits, in groups of three after the first when spaces or dots separate thousands.
    QString digits = number.first(digits_start);
    qsizetype group = 0;
    bool grouped = false;
    for (qsizetype i = digits_start; i < number.size(); ++i) {
        const QChar c = number[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            ++group;
        } else if ((c.isSpace() || c == '.') && group > 0 && (!grouped || group == 3) &&
                   (grouped || group <= 3)) {
            grouped = true;
            group = 0;
        } else {
            return {std::nullopt, false};
        }
    }
    if (group == 0 || (grouped && group != 3)) {
        return {std::nullopt, false};
    }
    bool fits = false;
    const qlonglong value = digits.toLongLong(&fits);
    return fits ? PriceReading{value, true} : PriceReading{std::nullopt, false};
}

std::optional<std::int64_t> FilterPanel::price_bound(const QString& text) {
    return read_price(text).bound;
}

void FilterPanel::_watch_price(QLineEdit* entry) {
    connect(entry, &QLineEdit::textChanged, this, [entry](const QString& text) {
        const bool unreadable = !read_price(text).readable;
        entry->setProperty(UNREADABLE_PROPERTY, unreadable);
        entry->setToolTip(unreadable ? QStringLiteral("Prix illisible, ignoré : écrire un nombre "
                                                      "entier d'euros, par exemple 1 000")
                                     : QString());
        // The style sheet reads the property only when the widget is polished again.
        entry->style()->unpolish(entry);
        entry->style()->polish(entry);
    });
}

}  // namespace quorvane
