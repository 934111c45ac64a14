/*
 * Holds the result rows as plain texts and serves them to a Qt view. Rows come in two ways:
 * set_rows replaces them in a full reset, while mark_rows rewrites cells in place and just
 * announces changed data. Columns are found by title, so the lookups here follow the order of
 * RESULT_COLUMNS.
 */
#include "app/results_model.h"

#include <QSize>
#include <utility>

#include "app/qt_text.h"

namespace quorvane {

void ResultsModel::set_rows(std::vector<ResultRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void ResultsModel::mark_rows(std::vector<ResultRow> marked,
                             std::map<std::string, std::string> tooltips) {
    const auto link = static_cast<std::size_t>(result_column_index("Lien"));
    std::multimap<std::string, ResultRow> by_link;  // the same link twice: taken in order
    for (ResultRow& row : marked) {
        // The pair builds its key before its row, so the link is copied before the row's texts are
        // moved away.
        by_link.emplace(row[link], std::move(row));
    }
    for (ResultRow& row : rows_) {
        if (const auto found = by_link.find(row[link]); found != by_link.end()) {
            row = std::move(found->second);
            // A used row is removed, so that a second shown row with the same link takes the next
            // one.
            by_link.erase(found);
        }
    }
    price_tooltips_ = std::move(tooltips);
    // Without rows there is no last cell to name in the signal.
    if (!rows_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

int ResultsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children; a tree view does ask.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(RESULT_COLUMNS.size());
}

QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return to_qstring(rows_[index.row()][index.column()]);
    }
    if (role == Qt::ToolTipRole && index.column() == result_column_index("Prix")) {
        const auto& row = rows_[index.row()];
        // Looked up by link and not by row number, so a tooltip follows its ad when the rows are
        // sorted.
        const auto found =
            price_tooltips_.find(row[static_cast<std::size_t>(result_column_index("Lien"))]);
        return found == price_tooltips_.end() ? QVariant() : to_qstring(found->second);
    }
    if (role == Qt::SizeHintRole) {
        return QSize(0, RESULT_ROW_HEIGHT);
    }
    return {};
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= columnCount()) {
        return {};
    }
    return to_qstring(RESULT_COLUMNS[section].title);
}

int result_column_index(std::string_view title) {
    for (std::size_t i = 0; i < RESULT_COLUMNS.size(); ++i) {
        if (RESULT_COLUMNS[i].title == title) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace quorvane
