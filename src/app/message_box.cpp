/*
 * Builds the box on the stack, so it is gone once exec() returns, and keeps markup from being
 * rendered.
 */
#include "app/message_box.h"

#include "app/qt_text.h"

namespace quorvane {

void show_message_box(QWidget* parent, QMessageBox::Icon icon, std::string_view title,
                      std::string_view text) {
    QMessageBox box(icon, to_qstring(title), to_qstring(text), QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace quorvane
