/*
 * Builds a non-modal dialog with a summary line, a three-column table and a close button, then
 * fills it on demand. The constructor creates the widgets once; set_outcomes() replaces the
 * summary and the rows, so the same window can serve one search after another. The widgets belong
 * to the dialog through Qt's parent links.
 */
#include "app/search_details_window.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "app/qt_text.h"
#include "app/theme.h"
#include "app/widgets.h"

namespace quorvane {

SearchDetailsWindow::SearchDetailsWindow(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("Détails de la recherche"));
    setModal(false);
    resize(720, 420);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    summary_ = plain_label({}, style_role::PANEL_HEADING, this);
    summary_->setWordWrap(true);
    layout->addWidget(summary_);

    table_ = new QTreeWidget(this);
    table_->setColumnCount(3);
    table_->setHeaderLabels(
        {QStringLiteral("Plateforme"), QStringLiteral("Annonces"), QStringLiteral("Résultat")});
    table_->setRootIsDecorated(false);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setWordWrap(true);
    table_->header()->setStretchLastSection(true);
    table_->header()->resizeSection(0, 140);
    table_->header()->resizeSection(1, 80);
    layout->addWidget(table_, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fermer"));
    // A Close button has the reject role, so it raises rejected and not accepted; it ends in the
    // same reject() as Escape.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void SearchDetailsWindow::set_outcomes(const std::vector<PlatformOutcome>& outcomes,
                                       const QString& summary) {
    summary_->setText(summary);
    table_->clear();
    for (const PlatformOutcome& outcome : outcomes) {
        // Giving the table as parent both appends the row and hands over its ownership; clear()
        // deletes it.
        auto* row = new QTreeWidgetItem(table_);
        row->setText(0, to_qstring(outcome.platform));
        row->setText(1, QString::number(outcome.listings));
        row->setText(2, to_qstring(outcome.explanation));
        // The tooltip repeats the explanation, which can be longer than the cell shows.
        row->setToolTip(2, to_qstring(outcome.explanation));
        if (outcome.failed) {
            row->setForeground(2, QColor(ERROR_FG));
        }
    }
}

}  // namespace quorvane
