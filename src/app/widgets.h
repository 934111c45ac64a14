#pragma once

#include <QMargins>
#include <QString>

class QFrame;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace quorvane {

// A label that shows its text as plain text, with an optional style role (theme.h).
QLabel* plain_label(const QString& text, const char* role = nullptr, QWidget* parent = nullptr);

// A frame with the panel background.
QFrame* panel_frame();

// Adds a widget to a column with space around it, either stretched over the column's width
// or kept at its own width at the left. The space above and below it is given in full when
// the column has room and shrinks first when it has not.
void add_spaced(QVBoxLayout* column, QWidget* widget, QMargins space, bool full_width);

}  // namespace quorvane
