#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct ResultColumn {
    std::string_view title;
    int width;  // starting width in pixels
};

inline constexpr std::array<ResultColumn, 10> RESULT_COLUMNS{{
    {"Titre", 260},
    {"Marque", 85},
    {"Modèle", 95},
    {"Type", 120},
    {"Prix", 80},
    {"Pays", 90},
    {"Origine", 120},
    {"Etat", 90},
    {"Date", 90},
    {"Lien", 360},
}};

inline constexpr int RESULT_COLUMN_MIN_WIDTH = 60;
inline constexpr int RESULT_ROW_HEIGHT = 28;

// The ten displayed cell texts of one table row, UTF-8.
using ResultRow = std::array<std::string, 10>;

// The rows of the results table as the user sees them: plain texts, read-only.
class ResultsModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    using QAbstractTableModel::QAbstractTableModel;

    void set_rows(std::vector<ResultRow> rows);
    const std::vector<ResultRow>& rows() const { return rows_; }
    // Tooltips of the "Prix" cells, by the ad's link.
    void set_price_tooltips(std::map<std::string, std::string> by_link) {
        price_tooltips_ = std::move(by_link);
    }
    // The same ads again with their marks, in any order: each row takes the cells of the
    // marked row with its link where it stands, so that the selection stays. Links that are
    // not shown are ignored.
    void mark_rows(std::vector<ResultRow> marked, std::map<std::string, std::string> tooltips);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    std::vector<ResultRow> rows_;
    std::map<std::string, std::string> price_tooltips_;
};

// The index of a column title in RESULT_COLUMNS, or -1.
int result_column_index(std::string_view title);

}  // namespace quorvane
