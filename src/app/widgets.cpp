#include "app/widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/theme.h"

namespace quorvane {

QLabel* plain_label(const QString& text, const char* role, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (role != nullptr) {
        label->setObjectName(role);
    }
    return label;
}

QFrame* panel_frame() {
    auto* frame = new QFrame;
    frame->setObjectName(style_role::PANEL);
    return frame;
}

void add_spaced(QVBoxLayout* column, QWidget* widget, QMargins space, bool full_width) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(space);
    row->setSpacing(0);
    row->addWidget(widget);
    if (!full_width) {
        row->addStretch(1);
    }
    column->addLayout(row);
}

}  // namespace quorvane
