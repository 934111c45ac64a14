#pragma once

#include <QString>
#include <QTreeView>
#include <array>

class QMenu;
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/results_model.h"

namespace quorvane {

using ColumnWidths = std::array<int, RESULT_COLUMNS.size()>;

// The widths of the columns for a table of that width: the base widths scaled to it, none
// below RESULT_COLUMN_MIN_WIDTH; the same width always gives the same widths.
ColumnWidths fitted_column_widths(const ColumnWidths& base, int table_width);

// The results table: the rows of the last search as the user sees them, sorted by a heading
// click, with the actions on the topmost selected row (open the ad, show the technical
// sheet) and columns that follow the table's width. It never calls the search engine.
class ResultsTable : public QTreeView {
    Q_OBJECT

  public:
    explicit ResultsTable(QWidget* parent = nullptr);

    // Replaces every row; the sort state stays as it is.
    void set_rows(std::vector<ResultRow> rows);
    const ResultsModel& results_model() const { return *model_; }
    // Tooltips of the "Prix" cells, by the ad's link; they follow the rows through sorting.
    void set_price_tooltips(std::map<std::string, std::string> by_link) {
        model_->set_price_tooltips(std::move(by_link));
    }

    // The marks of the rows shown (ResultsModel::mark_rows); a sorted table stays sorted, as a
    // mark can change where a row sorts.
    void mark_rows(std::vector<ResultRow> marked, std::map<std::string, std::string> tooltips);

    // Sorts by the column with that title: ascending, or descending on a second click of the
    // same heading. No row is selected afterwards.
    void sort_by(const QString& column_title);
    // The ten cells of the topmost selected row, or nothing.
    std::optional<ResultRow> _selected_values() const;
    void open_selected();
    // Puts the link of the topmost selected row on the clipboard (« Copier le lien », Ctrl+C).
    void copy_link();
    // The menu of the row actions at a point of the screen; returns it, already shown.
    QMenu* context_menu(const QPoint& global_position);
    void show_tech();
    // The whole text of a cell when its column is too narrow for it, otherwise nothing.
    QString cut_cell_text(const QModelIndex& index) const;

    // The widths left by the user's last drag of a heading, if any; set_user_widths() brings
    // back those of an earlier run (ignored unless one per column, none below the minimum).
    const std::optional<ColumnWidths>& user_widths() const { return user_widths_; }
    void set_user_widths(const ColumnWidths& widths);

    const std::optional<QString>& sort_column() const { return sort_column_; }
    bool sort_reverse() const { return sort_reverse_; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    void _fit_columns_to_table(int table_width);
    void _sort(int column, bool descending);
    // The menu opened from the keyboard, at the topmost selected row or the table's corner.
    void _keyboard_context_menu();

    ResultsModel* model_ = nullptr;
    // The widths the columns scale from: the starting widths at first, those left by the
    // user's last drag afterwards.
    ColumnWidths base_widths_{};
    std::optional<ColumnWidths> user_widths_;
    bool fitting_columns_ = false;
    std::optional<QString> sort_column_;
    bool sort_reverse_ = false;
};

}  // namespace quorvane
