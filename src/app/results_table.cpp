/*
 * Shows the result rows in a tree view used as a flat table, and handles sorting, column widths,
 * the context menu and the actions on an ad. Input from mouse, keyboard and menu ends in the same
 * few actions, which work on the topmost selected row. Sorting rewrites the model's rows, with the
 * header's indicator telling whether the rows shown are sorted. Column widths are kept as base
 * widths and scaled to the viewport at each resize, so repeated resizing does not add up rounding
 * errors.
 */
#include "app/results_table.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>
#include <QUrl>
#include <algorithm>

#include "app/message_box.h"
#include "app/qt_text.h"
#include "app/table_sort.h"
#include "app/tech_sheet.h"

namespace quorvane {

namespace {

// Positions in RESULT_COLUMNS: "Modèle" and "Lien". They have to change with the order of the
// columns there.
constexpr std::size_t MODEL_COLUMN = 2;
constexpr std::size_t LINK_COLUMN = 9;

}  // namespace

ResultsTable::ResultsTable(QWidget* parent) : QTreeView(parent), model_(new ResultsModel(this)) {
    for (std::size_t i = 0; i < RESULT_COLUMNS.size(); ++i) {
        base_widths_[i] = RESULT_COLUMNS[i].width;
    }
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Lets the view measure one row for all of them, which holds because the model gives each cell
    // the same height.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view's own sorting stays off; a click on a heading reaches sort_by through
    // sectionClicked below.
    setSortingEnabled(false);
    setAllColumnsShowFocus(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QHeaderView* heading = header();
    heading->setSortIndicatorShown(false);
    heading->setSectionsClickable(true);
    heading->setSectionsMovable(false);
    heading->setStretchLastSection(false);
    heading->setMinimumSectionSize(RESULT_COLUMN_MIN_WIDTH);
    heading->setSectionResizeMode(QHeaderView::Interactive);
    // Done before sectionResized is connected, or these starting widths would be recorded as
    // chosen by the user.
    for (std::size_t i = 0; i < RESULT_COLUMNS.size(); ++i) {
        heading->resizeSection(static_cast<int>(i), RESULT_COLUMNS[i].width);
    }
    // A heading dragged by the user: its widths are the ones to scale from now on.
    connect(heading, &QHeaderView::sectionResized, this, [this] {
        // Scaling the columns emits this signal too. Without the guard the scaled, rounded widths
        // would replace the base widths they were computed from.
        if (fitting_columns_) {
            return;
        }
        for (std::size_t i = 0; i < base_widths_.size(); ++i) {
            base_widths_[i] = header()->sectionSize(static_cast<int>(i));
        }
        user_widths_ = base_widths_;
    });
    connect(heading, &QHeaderView::sectionClicked, this, [this](int section) {
        sort_by(to_qstring(RESULT_COLUMNS[static_cast<std::size_t>(section)].title));
    });
}

void ResultsTable::set_user_widths(const ColumnWidths& widths) {
    // A single width below the minimum rejects the whole set, and the present widths stay.
    if (std::any_of(widths.begin(), widths.end(),
                    [](int width) { return width < RESULT_COLUMN_MIN_WIDTH; })) {
        return;
    }
    base_widths_ = widths;
    user_widths_ = widths;
    _fit_columns_to_table(viewport()->width());
}

void ResultsTable::set_rows(std::vector<ResultRow> rows) {
    // New rows come in the engine's order: no heading is sorted any more, whatever the sort
    // state remembers for the next click.
    header()->setSortIndicatorShown(false);
    model_->set_rows(std::move(rows));
}

void ResultsTable::mark_rows(std::vector<ResultRow> marked,
                             std::map<std::string, std::string> tooltips) {
    model_->mark_rows(std::move(marked), std::move(tooltips));
    // A mark can change the text of the sorted column, so the order is made anew; this resets the
    // model and drops the selection. Rows still in the engine's order are left in place and keep
    // it.
    if (header()->isSortIndicatorShown()) {
        _sort(header()->sortIndicatorSection(), sort_reverse_);
    }
}

void ResultsTable::sort_by(const QString& column_title) {
    const int column = result_column_index(to_utf8(column_title));
    if (column < 0) {
        return;
    }
    // A repeated click turns the order around, and another heading starts ascending: "Prix" twice
    // gives ascending then descending, and "Date" after that ascending again.
    const bool descending = sort_column_ == column_title && !sort_reverse_;
    sort_column_ = column_title;
    sort_reverse_ = descending;
    _sort(column, descending);
}

void ResultsTable::_sort(int column, bool descending) {
    // Sorts a copy and hands it to the model directly. This class's own set_rows would hide the
    // sort indicator.
    std::vector<ResultRow> rows = model_->rows();
    sort_rows(rows, static_cast<std::size_t>(column), descending);
    model_->set_rows(std::move(rows));  // a reset model has no selection
    header()->setSortIndicator(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    header()->setSortIndicatorShown(true);
}

std::optional<ResultRow> ResultsTable::_selected_values() const {
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    // Qt does not promise selected rows in table order, so the smallest row number is searched
    // for.
    const auto topmost = std::min_element(
        selected.begin(), selected.end(),
        [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return model_->rows()[static_cast<std::size_t>(topmost->row())];
}

void ResultsTable::open_selected() {
    const std::optional<ResultRow> values = _selected_values();
    if (!values) {
        return;
    }
    const std::string& link = (*values)[LINK_COLUMN];
    // Real sites write "|", "{", "}", "^" or spaces in their links: tolerant parsing encodes
    // them. Only web addresses go to the browser: another scheme could start any program
    // registered for it.
    const QUrl url(to_qstring(link), QUrl::TolerantMode);
    const bool web_address = url.isValid() && !url.host().isEmpty() &&
                             (url.scheme() == "http" || url.scheme() == "https");
    if (!web_address) {
        show_message_box(window(), QMessageBox::Warning, "Ouvrir annonce",
                         "Ce lien n'est pas une adresse web et ne peut pas être ouvert :\n" + link);
        return;
    }
    if (!QDesktopServices::openUrl(url)) {
        show_message_box(window(), QMessageBox::Warning, "Ouvrir annonce",
                         "Aucun navigateur web n'a pu ouvrir l'annonce :\n" + link);
    }
}

// Returns while the menu is still open. The menu deletes itself on closing, so the returned
// pointer must not be kept beyond that.
QMenu* ResultsTable::context_menu(const QPoint& global_position) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTearOffEnabled(false);
    menu->addAction(QStringLiteral("Ouvrir annonce"), this, &ResultsTable::open_selected);
    menu->addAction(QStringLiteral("Fiche technique"), this, &ResultsTable::show_tech);
    menu->addAction(QStringLiteral("Copier le lien"), this, &ResultsTable::copy_link)
        ->setShortcut(QKeySequence::Copy);
    menu->popup(global_position);
    return menu;
}

void ResultsTable::copy_link() {
    // With no selection the clipboard keeps its content.
    if (const std::optional<ResultRow> values = _selected_values()) {
        QGuiApplication::clipboard()->setText(to_qstring((*values)[LINK_COLUMN]));
    }
}

void ResultsTable::keyPressEvent(QKeyEvent* event) {
    // Ctrl+C copies the link, not the text of the current cell as the view would.
    if (event->matches(QKeySequence::Copy)) {
        copy_link();
        event->accept();
        return;
    }
    // Shift+F10 opens the menu as the Menu key does.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        _keyboard_context_menu();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ResultsTable::contextMenuEvent(QContextMenuEvent* event) {
    // The mouse's menu opens on the press of its right button; this is the Menu key's.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        _keyboard_context_menu();
        event->accept();
        return;
    }
    // Leaves other requests, such as the mouse's, to the parent widget, so the table does not open
    // a second menu.
    event->ignore();
}

// There is no pointer position to use, so the menu opens under the topmost selected row, or at the
// viewport's top left corner when nothing is selected.
void ResultsTable::_keyboard_context_menu() {
    QPoint corner(0, 0);
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (!selected.isEmpty()) {
        const auto topmost = std::min_element(
            selected.begin(), selected.end(),
            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
        corner = visualRect(*topmost).bottomLeft();
    }
    context_menu(viewport()->mapToGlobal(corner));
}

// Gives the full text of a cell too narrow to show it, and an empty text otherwise. A text 100
// pixels wide counts as cut in a column of 107 and as whole in one of 108.
QString ResultsTable::cut_cell_text(const QModelIndex& index) const {
    if (!index.isValid()) {
        return {};
    }
    const QString text = index.data().toString();
    // The cell's padding of the style, on both sides.
    constexpr int CELL_PADDING = 8;
    return fontMetrics().horizontalAdvance(text) + CELL_PADDING > visualRect(index).width()
               ? text
               : QString();
}

void ResultsTable::show_tech() {
    const std::optional<ResultRow> values = _selected_values();
    if (!values) {
        show_message_box(window(), QMessageBox::Information, "Fiche technique",
                         "Sélectionne une annonce.");
        return;
    }
    // The sheet is looked up by the text of the model cell alone.
    const TechSheetBox box = tech_sheet_box((*values)[MODEL_COLUMN]);
    show_message_box(window(), QMessageBox::Information, box.title, box.text);
}

void ResultsTable::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The right button selects nothing; the menu acts on the selection as it is.
        context_menu(event->globalPosition().toPoint());
        return;
    }
    // A press below the last row leaves the selection as it is.
    if (event->button() == Qt::LeftButton && !indexAt(event->position().toPoint()).isValid()) {
        return;
    }
    QTreeView::mousePressEvent(event);
}

void ResultsTable::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The ad comes from the selection, which the first press on a row has already set.
        open_selected();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

bool ResultsTable::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        // The base class still gets the resize event afterwards.
        _fit_columns_to_table(viewport()->width());
    }
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QString whole = cut_cell_text(indexAt(help->pos()));
        if (whole.isEmpty()) {
            // Removes a tooltip left over from another cell when the text here fits or the pointer
            // is on no cell.
            QToolTip::hideText();
        } else {
            QToolTip::showText(help->globalPos(), whole, viewport());
        }
        return true;
    }
    return QTreeView::viewportEvent(event);
}

void ResultsTable::_fit_columns_to_table(int table_width) {
    // Before the layout there may be no width to share out; a later resize event does the fitting.
    if (table_width <= 0) {
        return;
    }
    // Set around the loop because resizeSection emits sectionResized before it returns.
    fitting_columns_ = true;
    const ColumnWidths widths = fitted_column_widths(base_widths_, table_width);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        header()->resizeSection(static_cast<int>(i), widths[i]);
    }
    fitting_columns_ = false;
}

// Shares table_width among the columns. With the starting widths, which add up to 1390, and a
// table of 700, eight columns end at 60, and the first and last share the remaining 220 in the
// ratio 260 to 360.
ColumnWidths fitted_column_widths(const ColumnWidths& base, int table_width) {
    // Columns that would fall below the minimum keep it; the others share what is left in the
    // proportions of their base widths, the last of them taking the pixels lost to rounding.
    std::array<bool, RESULT_COLUMNS.size()> at_minimum{};
    int free_width = table_width;
    long long free_base = 0;
    for (const int width : base) {
        free_base += width;
    }
    // Each column put at the minimum takes more than its share and shrinks that of the others, so
    // one that passed earlier can now fall short. The rounds go on until one changes nothing,
    // which must happen because each column is fixed at most once.
    for (bool changed = true; changed && free_base > 0;) {
        changed = false;
        for (std::size_t i = 0; i < base.size(); ++i) {
            // Compares the share base * free_width / free_base with the minimum, multiplied out so
            // that no rounding decides. The products are long long to avoid int overflow.
            if (!at_minimum[i] && base[i] * static_cast<long long>(free_width) <
                                      RESULT_COLUMN_MIN_WIDTH * free_base) {
                at_minimum[i] = true;
                free_width -= RESULT_COLUMN_MIN_WIDTH;
                free_base -= base[i];
                changed = true;
            }
        }
    }
    ColumnWidths widths{};
    std::optional<std::size_t> last_free;
    int given = 0;
    for (std::size_t i = 0; i < base.size(); ++i) {
        // In the example the division gives 92 and 127, one pixel short of 220. At 600 pixels or
        // less all columns stand at the minimum, and together they may be wider than the table.
        widths[i] =
            at_minimum[i] || free_base <= 0
                ? RESULT_COLUMN_MIN_WIDTH
                : static_cast<int>(base[i] * static_cast<long long>(free_width) / free_base);
        if (!at_minimum[i] && free_base > 0) {
            last_free = i;
            given += widths[i];
        }
    }
    // The lost pixel goes to the last free column, 128 instead of 127, so the widths add up to
    // exactly 700. With no free column there is nothing to correct.
    if (last_free) {
        widths[*last_free] += free_width - given;
    }
    return widths;
}

}  // namespace quorvane
