#pragma once

#include <QDialog>
#include <vector>

#include "app/search_details.h"

class QLabel;
class QTreeWidget;

namespace quorvane {

// « Détails »: how each platform of the last search went, ads found or the failure in plain
// words. Not modal; it belongs to the main window; Escape closes it.
class SearchDetailsWindow : public QDialog {
    Q_OBJECT

  public:
    explicit SearchDetailsWindow(QWidget* owner);

    // Shows these outcomes; `summary` is the line above the table.
    void set_outcomes(const std::vector<PlatformOutcome>& outcomes, const QString& summary);
    QTreeWidget* table() const { return table_; }
    QLabel* summary_label() const { return summary_; }

  private:
    QLabel* summary_ = nullptr;
    QTreeWidget* table_ = nullptr;
};

}  // namespace quorvane
