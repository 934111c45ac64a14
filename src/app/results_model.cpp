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

int ResultsModel::rowCount(const QModelIndex& parent) const {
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
