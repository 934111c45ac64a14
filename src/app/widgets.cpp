/*
 * Builds labels, frames and spaced rows for the windows; looks are not set here but follow from
 * the object names that the style sheet selects.
 */
#include "app/widgets.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "app/theme.h"

namespace quorvane {

QLabel* plain_label(const QString& text, const char* role, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // By default QLabel guesses the format and would render text that looks like HTML as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    if (role != nullptr) {
        label->setObjectName(role);
    }
    return label;
}

QFrame* panel_frame() {
    // Created without a parent: a layout or the caller has to take it over.
    auto* frame = new QFrame;
    frame->setObjectName(style_role::PANEL);
    return frame;
}

void add_spaced(QVBoxLayout* column, QWidget* widget, QMargins space, bool full_width) {
    // The Preferred height policy lets the gap shrink below its hint, which a fixed spacing would
    // not.
    auto shrinkable_space = [column](int height) {
        column->addSpacerItem(
            new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Preferred));
    };
    shrinkable_space(space.top());
    auto* row = new QHBoxLayout;
    row->setContentsMargins(space.left(), 0, space.right(), 0);
    row->setSpacing(0);
    row->addWidget(widget);
    // The stretch takes the leftover width, so the widget stays at the left.
    if (!full_width) {
        row->addStretch(1);
    }
    column->addLayout(row);
    shrinkable_space(space.bottom());
}

}  // namespace quorvane
