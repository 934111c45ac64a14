#include "app/results_table.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QUrl>
#include <algorithm>

#include "app/message_box.h"
#include "app/qt_text.h"
#include "app/table_sort.h"
#include "app/tech_sheet.h"

namespace quorvane {

namespace {

constexpr std::size_t MODEL_COLUMN = 2;
constexpr std::size_t LINK_COLUMN = 9;

}  // namespace

ResultsTable::ResultsTable(QWidget* parent) : QTreeView(parent), model_(new ResultsModel(this)) {
    setModel(model_);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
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
    for (std::size_t i = 0; i < RESULT_COLUMNS.size(); ++i) {
        heading->resizeSection(static_cast<int>(i), RESULT_COLUMNS[i].width);
    }
    connect(heading, &QHeaderView::sectionClicked, this, [this](int section) {
        sort_by(to_qstring(RESULT_COLUMNS[static_cast<std::size_t>(section)].title));
    });
}

void ResultsTable::set_rows(std::vector<ResultRow> rows) {
    model_->set_rows(std::move(rows));
}

void ResultsTable::sort_by(const QString& column_title) {
    const int column = result_column_index(to_utf8(column_title));
    if (column < 0) {
        return;
    }
    const bool descending = sort_column_ == column_title && !sort_reverse_;
    sort_column_ = column_title;
    sort_reverse_ = descending;

    std::vector<ResultRow> rows = model_->rows();
    sort_rows(rows, static_cast<std::size_t>(column), descending);
    model_->set_rows(std::move(rows));  // a reset model has no selection
}

std::optional<ResultRow> ResultsTable::_selected_values() const {
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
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
    // Only web addresses go to the browser: a cell with another scheme could start any
    // program registered for it.
    const QUrl url(to_qstring((*values)[LINK_COLUMN]), QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == "http" || url.scheme() == "https")) {
        QDesktopServices::openUrl(url);
    }
}

void ResultsTable::context_menu(const QPoint& global_position) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTearOffEnabled(false);
    menu->addAction(QStringLiteral("Ouvrir annonce"), this, &ResultsTable::open_selected);
    menu->addAction(QStringLiteral("Fiche technique"), this, &ResultsTable::show_tech);
    menu->popup(global_position);
}

void ResultsTable::show_tech() {
    const std::optional<ResultRow> values = _selected_values();
    if (!values) {
        show_message_box(window(), QMessageBox::Information, "Fiche technique",
                         "Sélectionne une annonce.");
        return;
    }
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
        open_selected();
        return;
    }
    QTreeView::mouseDoubleClickEvent(event);
}

bool ResultsTable::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::Resize) {
        _fit_columns_to_table(viewport()->width());
    }
    return QTreeView::viewportEvent(event);
}

void ResultsTable::_fit_columns_to_table(int table_width) {
    QHeaderView* heading = header();
    const int count = heading->count();
    int total = 0;
    for (int i = 0; i < count; ++i) {
        total += heading->sectionSize(i);
    }
    if (total <= 0 || table_width <= 0 || total == table_width) {
        return;
    }
    // Every column takes its share of the change, down to the minimum width.
    int given = 0;
    for (int i = 0; i < count; ++i) {
        const int size = heading->sectionSize(i);
        const int scaled =
            i + 1 < count ? static_cast<int>(static_cast<long long>(size) * table_width / total)
                          : table_width - given;
        const int width = std::max(RESULT_COLUMN_MIN_WIDTH, scaled);
        heading->resizeSection(i, width);
        given += width;
    }
}

}  // namespace quorvane
