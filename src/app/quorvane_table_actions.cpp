// What the user does with the rows of the results table: sort them, open an ad, read the
// technical sheet of a model.
#include <QDesktopServices>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeView>
#include <QUrl>
#include <algorithm>

#include "app/message_box.h"
#include "app/quorvane.h"
#include "app/table_sort.h"
#include "app/tech_sheet.h"

namespace quorvane {

namespace {

constexpr std::size_t MODEL_COLUMN = 2;
constexpr std::size_t LINK_COLUMN = 9;

}  // namespace

void Quorvane::sort_by(const QString& column_title) {
    const int column = result_column_index(column_title.toStdString());
    if (column < 0) {
        return;
    }
    const bool descending = _sort_col == column_title && !_sort_reverse;
    _sort_col = column_title;
    _sort_reverse = descending;

    std::vector<ResultRow> rows = model_->rows();
    sort_rows(rows, static_cast<std::size_t>(column), descending);
    model_->set_rows(std::move(rows));  // a reset model has no selection
}

std::optional<ResultRow> Quorvane::_selected_values() const {
    const QModelIndexList selected = tree_->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        return std::nullopt;
    }
    const auto topmost = std::min_element(
        selected.begin(), selected.end(),
        [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    return model_->rows()[static_cast<std::size_t>(topmost->row())];
}

void Quorvane::open_selected() {
    const std::optional<ResultRow> values = _selected_values();
    if (!values) {
        return;
    }
    // Only web addresses go to the browser: a cell with another scheme could start any
    // program registered for it.
    const QUrl url(QString::fromStdString((*values)[LINK_COLUMN]), QUrl::StrictMode);
    if (url.isValid() && (url.scheme() == "http" || url.scheme() == "https")) {
        QDesktopServices::openUrl(url);
    }
}

void Quorvane::context_menu(const QPoint& global_position) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setTearOffEnabled(false);
    menu->addAction(QStringLiteral("Ouvrir annonce"), this, &Quorvane::open_selected);
    menu->addAction(QStringLiteral("Fiche technique"), this, &Quorvane::show_tech);
    menu->popup(global_position);
}

void Quorvane::show_tech() {
    const std::optional<ResultRow> values = _selected_values();
    if (!values) {
        show_message_box(this, QMessageBox::Information, "Fiche technique",
                         "Sélectionne une annonce.");
        return;
    }
    const TechSheetBox box = tech_sheet_box((*values)[MODEL_COLUMN]);
    show_message_box(this, QMessageBox::Information, box.title, box.text);
}

}  // namespace quorvane
